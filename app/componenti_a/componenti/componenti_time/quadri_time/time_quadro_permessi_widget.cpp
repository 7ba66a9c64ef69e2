/*
 * Builds a permit request card from one record and keeps it current. The constructor derives the
 * ticks, border colour, detail rows and lock from the request, then hands the caller's two actions
 * to the shared decision column. Later changes go through aggiorna(), which rewrites the four
 * value labels only. Everything else is set just once, so a record that differs in any other way
 * needs a new card.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

// Paired by index with the list from testiPermesso(): a label added here needs its text at the
// same position there, or the constructor's loop reads past the end.
const QStringList kEtichettePermesso = {QStringLiteral("UTENTE:"), QStringLiteral("INIZIO:"),
                                        QStringLiteral("FINE:"), QStringLiteral("DURATA:")};
// The stored fields behind those rows, read by nothing else.
const QStringList kCampiTestoPermesso = {QStringLiteral("nomeUtente"), QStringLiteral("Inizio"),
                                         QStringLiteral("fine"), QStringLiteral("durataPermesso")};

// Missing name and duration get placeholder texts, so an empty duration shows as "2 ore e 0
// minuti".
QStringList testiPermesso(const RichiesteRecord &r) {
    const QString nome = r.nomeUtente();
    const QString durata = r.durataPermesso();
    return {nome.isEmpty() ? QStringLiteral("nome utente") : nome,
            giornoOra(r.hasInizio(), r.inizio()), giornoOra(r.hasFine(), r.fine()),
            durata.isEmpty() ? QStringLiteral("2 ore e 0 minuti") : durata};
}

} // namespace

TimeQuadroPermessiWidget::TimeQuadroPermessiWidget(RichiesteRecord permessoRecord,
                                                   AsyncAction onApprova, AsyncAction onRifiuta,
                                                   bool azioneAbilitata, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(permessoRecord)) {
    m_model = createModel<TimeQuadroPermessiModel>(
        this, [] { return creaModelloScheda<TimeQuadroPermessiModel>(); });
    const QString stato = m_record.statoRichiesta();
    // Only an unset value is filled, so a tick the model already holds is kept. From unset,
    // "positivo" gives true and false, "negativo" false and true, and another state leaves both
    // boxes clear.
    if (!m_model->checkboxValue1)
        m_model->checkboxValue1 = stato == QLatin1String("positivo");
    if (!m_model->checkboxValue2)
        m_model->checkboxValue2 = stato == QLatin1String("negativo");
    m_bordo = coloreBordoStato(this, stato);

    m_griglia = grigliaDettagli(this);

    const QStringList testi = testiPermesso(m_record);
    for (int i = 0; i < kEtichettePermesso.size(); ++i)
        m_testi << rigaScheda(m_griglia, kEtichettePermesso[i], testi[i], false);
    // Shown only when the referent is someone other than the signed-in user. Its label is not kept
    // in m_testi, so aggiorna() cannot rewrite it.
    if (m_record.referenteEmail() != currentUserEmail()) {
        const QString resp = m_record.referenteEmail();
        rigaScheda(m_griglia, QStringLiteral("RESP.:"),
                   resp.isEmpty() ? QStringLiteral("txt") : resp, true);
    }
    if (m_record.rivalutazioneRichiesta())
        rigaRivalutazione(m_griglia, m_record.rivalutazioneMotivo());

    const bool bloccata =
        azioneDisabilitata(stato, m_record.rivalutazioneRichiesta(), azioneAbilitata);
    const BoxDecisione box =
        colonnaDecisione(this, m_record.reference().id(), m_model, std::move(onApprova),
                         std::move(onRifiuta), bloccata, 6);
    m_approva = box.approva;
    m_rifiuta = box.rifiuta;
    // Relies on grigliaDettagli(this) having given the card a horizontal layout; the cast below is
    // unchecked.
    layout()->addWidget(box.colonna);
    static_cast<QHBoxLayout *>(layout())->setAlignment(box.colonna, Qt::AlignVCenter);
}

bool TimeQuadroPermessiWidget::aggiorna(const RichiesteRecord &nuovo) {
    if (!cambiaSoloTesti(m_record.snapshotData(), nuovo.snapshotData(), kCampiTestoPermesso))
        return false;
    m_record = nuovo;
    // The new texts must come in the order in which the constructor filled m_testi.
    mostraTesti(m_testi, testiPermesso(m_record));
    return true;
}

QStringList TimeQuadroPermessiWidget::righe() const {
    return righeScheda(m_griglia);
}

void TimeQuadroPermessiWidget::paintEvent(QPaintEvent *) {
    disegnaScheda(this, m_bordo);
}

} // namespace orv
