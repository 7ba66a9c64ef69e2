/*
 * Builds the travel request card: a detail grid with the decision column beside it, and a row of
 * two role boxes below. Ticks live in the model as four optional values, the first two for the
 * decision and the last two for the role. A page may impose the role, at construction or later
 * through mostraRuolo(), which also decides whether approval is open. aggiorna() rewrites the
 * eight value labels in place and refuses a record that differs in anything else, the role
 * included.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_trasferte_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orv {

namespace {

// Each label goes with the text at the same index in testiTrasferta(). The eight rows come from
// nine stored fields, because nome and cognome share the first one.
const QStringList kEtichetteTrasferta = {
    QStringLiteral("UTENTE:"),  QStringLiteral("INIZIO:"),     QStringLiteral("FINE:"),
    QStringLiteral("CLIENTE:"), QStringLiteral("N.COMMESSA:"), QStringLiteral("DESTINAZIONE:"),
    QStringLiteral("MOTIVO:"),  QStringLiteral("NOTE:")};
// Index of the first row that wraps: 6 is "MOTIVO:" and 7 is "NOTE:". It has to move if rows are
// inserted before them.
constexpr int kPrimaACapo = 6;
// The stored fields behind those rows, read by nothing else.
const QStringList kCampiTestoTrasferta = {
    QStringLiteral("nome"),          QStringLiteral("cognome"), QStringLiteral("inizioTrasferta"),
    QStringLiteral("fineTrasferta"), QStringLiteral("cliente"), QStringLiteral("numeroCommessa"),
    QStringLiteral("destinazione"),  QStringLiteral("motivo"),  QStringLiteral("note")};

// Builds the value texts in label order, for the constructor and aggiorna() alike. Empty texts
// become "txt", or "nome cognome" for the name, and an absent date becomes "-", so no row is
// blank.
QStringList testiTrasferta(const RichiestaTrasfertaRecord &r) {
    const auto oppure = [](const QString &t, const char *vuoto) {
        return t.isEmpty() ? QString::fromUtf8(vuoto) : t;
    };
    const auto giorno = [](bool presente, const QDateTime &d) {
        return presente ? dateTimeFormat(QStringLiteral("d/M/y"), d) : QStringLiteral("-");
    };
    return {oppure(fullName(r.nome(), r.cognome()), "nome cognome"),
            giorno(r.hasInizioTrasferta(), r.inizioTrasferta()),
            giorno(r.hasFineTrasferta(), r.fineTrasferta()),
            oppure(r.cliente(), "txt"),
            oppure(r.numeroCommessa(), "txt"),
            oppure(r.destinazione(), "txt"),
            oppure(r.motivo(), "txt"),
            oppure(r.note(), "txt")};
}

} // namespace

TimeQuadroTrasferteWidget::TimeQuadroTrasferteWidget(
    RichiestaTrasfertaRecord trasfertaRecord, AsyncAction onApprova, AsyncAction onRifiuta,
    AsyncAction onAddettoSi, AsyncAction onCaposquadraSi, std::optional<bool> approvaAbilitato,
    AsyncAction onAddettoNo, AsyncAction onCaposquadraNo, bool azioneAbilitata, QWidget *parent,
    std::optional<QString> ruoloMostrato)
    : QWidget(parent)
    , m_record(std::move(trasfertaRecord)) {
    m_model = createModel<TimeQuadroTrasferteModel>(
        this, [] { return creaModelloScheda<TimeQuadroTrasferteModel>(); });
    const QString stato = m_record.statoRichiesta();
    // These four fills touch unset values only, so ticks the model already holds survive. Without
    // them, the decision follows the request's state and the role follows the record: a pending
    // request for a "caposquadra" gives false, false, false, true.
    if (!m_model->checkboxValue1)
        m_model->checkboxValue1 = stato == QLatin1String("positivo");
    if (!m_model->checkboxValue2)
        m_model->checkboxValue2 = stato == QLatin1String("negativo");
    if (!m_model->checkboxValue3)
        m_model->checkboxValue3 = m_record.ruolo() == QLatin1String("addetto");
    if (!m_model->checkboxValue4)
        m_model->checkboxValue4 = m_record.ruolo() == QLatin1String("caposquadra");
    // Unlike the fills above, this overwrites what the model holds. "addetto" gives true and
    // false, "" clears both, and an absent value leaves the role as it was.
    if (ruoloMostrato) {
        // One role at most, the one an approval sends.
        m_model->checkboxValue3 = *ruoloMostrato == QLatin1String("addetto");
        m_model->checkboxValue4 = *ruoloMostrato == QLatin1String("caposquadra");
    }
    m_bordo = coloreBordoStato(this, stato);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 10);
    // The grid and decision column get a widget of their own, because the card's own layout is
    // vertical to make room for the role row beneath.
    auto *sopra = new QWidget(this);
    colonna->addWidget(sopra);
    m_griglia = grigliaDettagli(sopra);

    const QStringList testi = testiTrasferta(m_record);
    for (int i = 0; i < kEtichetteTrasferta.size(); ++i) {
        QLabel *valore = rigaScheda(m_griglia, kEtichetteTrasferta[i], testi[i], false);
        // The reason and the notes wrap.
        valore->setWordWrap(i >= kPrimaACapo);
        // Kept in row order, as mostraTesti() is later given the texts in that order. The optional
        // rows below are not kept.
        m_testi << valore;
    }
    const auto oppure = [](const QString &t, const char *vuoto) {
        return t.isEmpty() ? QString::fromUtf8(vuoto) : t;
    };
    const QString io = currentUserEmail();
    // The supervisor and referent rows are each left out when that person is the signed-in user,
    // so a card can have both, one or neither.
    if (m_record.quadroEmail() != io)
        rigaScheda(m_griglia, QStringLiteral("QUADRO:"), oppure(m_record.quadroEmail(), "-"), true);
    if (m_record.referenteEmail() != io)
        rigaScheda(m_griglia, QStringLiteral("RESP.:"), oppure(m_record.referenteEmail(), "-"),
                   true);
    if (m_record.rivalutazioneRichiesta())
        rigaRivalutazione(m_griglia, m_record.rivalutazioneMotivo());

    const bool bloccata =
        azioneDisabilitata(stato, m_record.rivalutazioneRichiesta(), azioneAbilitata);
    const BoxDecisione box =
        colonnaDecisione(sopra, m_record.reference().id(), m_model, std::move(onApprova),
                         std::move(onRifiuta), bloccata, 36);
    m_approva = box.approva;
    m_rifiuta = box.rifiuta;
    // Stored because mostraRuolo() works out the approve box's state again and must still respect
    // the lock.
    m_bloccata = bloccata;
    m_segueRuolo = ruoloMostrato.has_value();
    // Can only narrow the lock: with bloccata true the box stays shut even if approvaAbilitato is
    // true. The reject box is not affected.
    m_approva->setEnabled(!bloccata && approvaAbilitato.value_or(true));
    sopra->layout()->addWidget(box.colonna);

    // The role row: open while the request is pending, whatever else holds.
    const bool ruoloBloccato = stato != QLatin1String("zero");
    const auto theme = TesselFlowTheme::of(this);
    auto *ruoli = new QHBoxLayout();
    ruoli->setSpacing(8);
    ruoli->addStretch(1);
    // Makes one role box with its caption and returns the box. `valore` points into the model, so
    // the box writes its tick straight there.
    const auto ruolo = [&](const QString &nome, const QString &etichetta,
                           std::optional<bool> *valore, AsyncAction si, AsyncAction no) {
        // The inner lambda copies si and no, since they are parameters that end with this call
        // while the box runs them later. Ticking picks si, unticking picks no.
        QCheckBox *b = boxDecisione(
            this, nome + QLatin1Char('_') + m_record.reference().id(), theme->tealPrimaryV2(),
            valore, [si, no](bool spuntata) { return spuntata ? si : no; }, ruoloBloccato, this);
        // The box's parent is added rather than the box itself, as boxDecisione() returns a box
        // that sits inside another widget.
        ruoli->addWidget(b->parentWidget());
        ruoli->addWidget(testoConStile(etichetta, theme->bodyLarge(), this));
        return b;
    };
    m_addetto = ruolo(QStringLiteral("addetto"), QStringLiteral("Addetto"),
                      &m_model->checkboxValue3, std::move(onAddettoSi), std::move(onAddettoNo));
    ruoli->addSpacing(16);
    m_caposquadra =
        ruolo(QStringLiteral("caposquadra"), QStringLiteral("Caposquadra"),
              &m_model->checkboxValue4, std::move(onCaposquadraSi), std::move(onCaposquadraNo));
    ruoli->addStretch(1);
    colonna->addLayout(ruoli);
}

// Lets the page change the role on a card already built. Both optionals are set first, which makes
// the dereferences in the loop valid; a text that is neither role clears both boxes.
void TimeQuadroTrasferteWidget::mostraRuolo(const QString &ruolo) {
    m_model->checkboxValue3 = ruolo == QLatin1String("addetto");
    m_model->checkboxValue4 = ruolo == QLatin1String("caposquadra");
    // Shown, not chosen: the boxes' actions are not run.
    for (auto [box, valore] : {std::pair{m_addetto, *m_model->checkboxValue3},
                               std::pair{m_caposquadra, *m_model->checkboxValue4}}) {
        const QSignalBlocker blocco(box);
        box->setChecked(valore);
    }
    // With "" approval is shut; with "addetto" it opens unless the card is locked. The
    // approvaAbilitato given at construction no longer counts from here on.
    m_approva->setEnabled(!m_bloccata && !ruolo.isEmpty());
    update();
}

bool TimeQuadroTrasferteWidget::aggiorna(const RichiestaTrasfertaRecord &nuovo) {
    // The role is not among the text fields, so a record with another role is not taken in place.
    if (!cambiaSoloTesti(m_record.snapshotData(), nuovo.snapshotData(), kCampiTestoTrasferta))
        return false;
    m_record = nuovo;
    mostraTesti(m_testi, testiTrasferta(m_record));
    return true;
}

QStringList TimeQuadroTrasferteWidget::righe() const {
    return righeScheda(m_griglia);
}

void TimeQuadroTrasferteWidget::paintEvent(QPaintEvent *) {
    disegnaScheda(this, m_bordo);
}

} // namespace orv
