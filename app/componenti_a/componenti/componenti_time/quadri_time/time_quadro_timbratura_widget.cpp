/*
 * Builds the card for one clock-in request and refreshes it in place when possible. The
 * constructor reads the state for ticks, border and lock, adds the three fixed rows and then the
 * optional parts, and passes the two actions to the shared decision column. The fixed rows keep
 * their value labels, which aggiorna() rewrites; the icon, referent row and lock stay as they were
 * built. The order in which rows are added matters, because the icon is placed by the grid's
 * current row count.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/navigazione/componenti_condivisi.h"
#include "platform/ui/plain_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace orv {

namespace {

// Same order and length as the list from testiTimbratura(), since the constructor walks both with
// one index.
const QStringList kEtichetteTimbratura = {QStringLiteral("ID:"), QStringLiteral("NOME:"),
                                          QStringLiteral("TIMBRATURA:")};
// The stored fields behind those rows, read by nothing else.
const QStringList kCampiTestoTimbratura = {QStringLiteral("idUtente"), QStringLiteral("nomeUtente"),
                                           QStringLiteral("orarioTimbratura")};

// The employee number has no placeholder: 0 is shown as "0". An empty name becomes "nome", and a
// missing clock-in time is left to giornoOra(), which is told whether the field is present.
QStringList testiTimbratura(const RichiesteTimbratureRecord &r) {
    const QString nome = r.nomeUtente();
    return {QString::number(r.idUtente()), nome.isEmpty() ? QStringLiteral("nome") : nome,
            giornoOra(r.hasOrarioTimbratura(), r.orarioTimbratura())};
}

} // namespace

TimeQuadroTimbraturaWidget::TimeQuadroTimbraturaWidget(RichiesteTimbratureRecord timbraturaRecord,
                                                       AsyncAction onApprova, AsyncAction onRifiuta,
                                                       bool azioneAbilitata, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(timbraturaRecord)) {
    m_model = createModel<TimeQuadroTimbraturaModel>(
        this, [] { return creaModelloScheda<TimeQuadroTimbraturaModel>(); });
    const QString stato = m_record.statoRichiesta();
    // A value already in the model wins over the record's state. Only unset ones are derived, and
    // a state that is neither "positivo" nor "negativo" clears both.
    if (!m_model->checkboxValue1)
        m_model->checkboxValue1 = stato == QLatin1String("positivo");
    if (!m_model->checkboxValue2)
        m_model->checkboxValue2 = stato == QLatin1String("negativo");
    m_bordo = coloreBordoStato(this, stato);
    setFixedHeight(132);

    m_griglia = grigliaDettagli(this);
    const QStringList testi = testiTimbratura(m_record);
    for (int i = 0; i < kEtichetteTimbratura.size(); ++i)
        m_testi << rigaScheda(m_griglia, kEtichetteTimbratura[i], testi[i], false);
    if (m_record.rivalutazioneRichiesta()) {
        const QString motivo = m_record.rivalutazioneMotivo();
        // Parented to the widget that holds the grid, which then owns and frees it; m_icona only
        // points to it and stays null when no re-evaluation was asked.
        m_icona = iconaWidget(FFIcon{QStringLiteral("sync"), 18, QColor(Qt::black)},
                              m_griglia->parentWidget());
        m_icona->setObjectName(QStringLiteral("icona_rivalutazione"));
        m_icona->setToolTip(ui::plainToolTip(QStringLiteral("Rivalutazione richiesta: ") +
                                             (motivo.isEmpty() ? QStringLiteral("-") : motivo)));
        // rowCount() - 1 is the last row so far, the clock-in's. This has to run before the
        // "RESP.:" row is added below, or the icon would end up beside the referent.
        m_griglia->addWidget(m_icona, m_griglia->rowCount() - 1, 2, Qt::AlignLeft);
    }
    // Left out when the signed-in user is the referent.
    if (m_record.referenteEmail() != currentUserEmail()) {
        const QString resp = m_record.referenteEmail();
        rigaScheda(m_griglia, QStringLiteral("RESP.:"),
                   resp.isEmpty() ? QStringLiteral("txt") : resp, true);
    }
    // The fixed height leaves room below the rows, not between them.
    m_griglia->setRowStretch(m_griglia->rowCount(), 1);

    const bool bloccata =
        azioneDisabilitata(stato, m_record.rivalutazioneRichiesta(), azioneAbilitata);
    const BoxDecisione box =
        colonnaDecisione(this, m_record.reference().id(), m_model, std::move(onApprova),
                         std::move(onRifiuta), bloccata, 6);
    m_approva = box.approva;
    m_rifiuta = box.rifiuta;
    // The layout comes from grigliaDettagli(this), so the grid must be made before the column is
    // added.
    layout()->addWidget(box.colonna);
    static_cast<QHBoxLayout *>(layout())->setAlignment(box.colonna, Qt::AlignVCenter);
}

bool TimeQuadroTimbraturaWidget::aggiorna(const RichiesteTimbratureRecord &nuovo) {
    // Compared before m_record is replaced: on false the card still holds the old record and still
    // matches what it shows.
    if (!cambiaSoloTesti(m_record.snapshotData(), nuovo.snapshotData(), kCampiTestoTimbratura))
        return false;
    m_record = nuovo;
    mostraTesti(m_testi, testiTimbratura(m_record));
    return true;
}

QStringList TimeQuadroTimbraturaWidget::righe() const {
    return righeScheda(m_griglia);
}

QString TimeQuadroTimbraturaWidget::suggerimentoRivalutazione() const {
    return m_icona ? m_icona->toolTip() : QString();
}

void TimeQuadroTimbraturaWidget::paintEvent(QPaintEvent *) {
    disegnaScheda(this, m_bordo);
}

} // namespace orv
