/*
 * Builds the leave request sheet from a period picker, a free note, a send button and a box for
 * the referent. Each change of the period decides whether the button is active, and pressing it
 * hands the fields to the sending routine shared with the permit sheet. The outcome lands in the
 * model.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"

#include "componenti_a/componenti/componenti_time/invio_richiesta.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"
#include "custom_code/actions/azioni_richieste.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

TimeBSheetRichiediFerieV2Widget::TimeBSheetRichiediFerieV2Widget(QWidget *parent)
    : FoglioRichiesta(parent) {
    setObjectName(QStringLiteral("foglio_ferie"));
    m_model = createModel<TimeBSheetRichiediFerieV2Model>(this);
    ConfigPeriodo config;
    config.formatoInizio = QStringLiteral("d/M/y");
    config.formatoFine = QStringLiteral("d/M/y");
    config.testoInizio = QStringLiteral("Scegli Data  Inizio");
    config.testoFine = QStringLiteral("Data  Fine");
    config.inizioDaOggi = true;
    config.durata = timeDurataFerie;
    m_periodo = new PeriodoRichiesta(config, this);
    m_note = campoFoglio(QStringLiteral("foglio_note"), QStringLiteral("Note..."), 100, this);
    // The action may run after the sheet is gone, so it tests a guarded pointer first.
    QPointer<TimeBSheetRichiediFerieV2Widget> self(this);
    m_invia = bottoneInvio(
        QStringLiteral("Richiedi Ferie"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->invia();
        },
        this);
    // Off at first; the connection below switches it with each change of the period.
    m_invia->setAttivo(false);
    m_referente = new RiquadroReferente(QStringLiteral("Superiore di riferimento:"),
                                        QStringLiteral("Email :"), std::nullopt, this);
    righe()->addWidget(m_periodo);
    righe()->addWidget(m_note);
    righe()->addWidget(m_invia);
    righe()->addWidget(m_referente);
    connect(m_periodo, &PeriodoRichiesta::cambiato, this,
            [this] { m_invia->setAttivo(m_periodo->passo().invioAttivo()); });
}

QCoro::Task<void> TimeBSheetRichiediFerieV2Widget::invia() {
    // Only the backend function is specific to leave. The result is written through the address of
    // a model field, so the model has to outlive the write.
    co_await inviaRichiestaPeriodo(this, &chiamaProcessaRichiestaFerie, m_periodo, m_note,
                                   m_referente, &m_model->ultimoRisultato);
}

} // namespace orv
