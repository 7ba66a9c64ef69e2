/*
 * Runs the clock-in request sheet in two steps: choose a date and time, then send. The chosen time
 * is kept in the model, while the note and referent are read from their widgets on sending. Both
 * steps are coroutines that may outlive the sheet, so each holds a guarded pointer and stops if
 * the sheet is gone when it resumes.
 */
#include "componenti_a/componenti/componenti_time/time_b_s_richiedi_timbratura_v2_widget.h"

#include "componenti_a/componenti/componenti_time/invio_richiesta.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "custom_code/actions/azioni_richieste.h"
#include "platform/core/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

TimeBSRichiediTimbraturaV2Widget::TimeBSRichiediTimbraturaV2Widget(QWidget *parent)
    : FoglioRichiesta(parent) {
    setObjectName(QStringLiteral("foglio_timbratura"));
    m_model = createModel<TimeBSRichiediTimbraturaV2Model>(this);
    // The button actions capture this instead of a bare `this`, so an action run after the sheet
    // is destroyed does nothing.
    QPointer<TimeBSRichiediTimbraturaV2Widget> self(this);
    m_orario = etichettaValore(QStringLiteral("timbratura_orario"), this);
    auto *scelta = bottoneScelta(
        QStringLiteral("Scegli data e Ora"), QStringLiteral("timbratura_scegli"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegli();
        },
        this);
    m_note = campoFoglio(QStringLiteral("foglio_note"), QStringLiteral("Note..."), 42, this);
    m_invia = bottoneInvio(
        QStringLiteral("Richiedi Timbratura"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->invia();
        },
        this);
    // Off until scegli() has run to its end once.
    m_invia->setAttivo(false);
    m_referente = new RiquadroReferente(QStringLiteral("Referente:"),
                                        QStringLiteral("Referente Email:"), 240, this);
    righe()->addWidget(m_orario);
    righe()->addWidget(scelta);
    righe()->addWidget(m_note);
    righe()->addWidget(m_invia);
    righe()->addWidget(m_referente);
}

QCoro::Task<void> TimeBSRichiediTimbraturaV2Widget::scegli() {
    QPointer<TimeBSRichiediTimbraturaV2Widget> self(this);
    const std::optional<QDateTime> scelto = co_await scegliMomentoRichiesta(
        this, core::clock().today(), kPrimoGiornoRichieste, adessoLocale().time());
    if (!self)
        co_return;
    // The picker may return nothing, so the earlier time is passed along with the new result and
    // the helper settles which one holds.
    m_model->orarioScelto = inizioDopoScelta(m_model->orarioScelto, scelto);
    m_model->pickerEseguito = true;
    mostraValore(m_orario, QStringLiteral("d/M H:mm"), m_model->orarioScelto);
    m_invia->setAttivo(true);
}

QCoro::Task<void> TimeBSRichiediTimbraturaV2Widget::invia() {
    QPointer<TimeBSRichiediTimbraturaV2Widget> self(this);
    // All inputs are copied into locals before the call, so nothing is read from the sheet or its
    // fields while waiting.
    const MittenteRichiesta mittente = mittenteRichiesta();
    const std::optional<QString> orario = testoDataOraLocale(m_model->orarioScelto);
    const QString note = m_note->text();
    const QString referente = m_referente->email();
    const ResultMap risultato = co_await chiamaProcessaRichiestaTimbratura(
        mittente.idUtente, mittente.email, mittente.nome, mittente.cognome, mittente.azienda,
        orario, note, referente);
    // If the sheet was closed meanwhile, the result is neither stored nor shown; the request
    // itself has already been made.
    if (!self)
        co_return;
    m_model->ultimoRisultato = risultato;
    concludiInvio(this, risultato, QStringLiteral("Richiesta Completata"),
                  QStringLiteral("Richiesta Fallita: {error}"));
}

} // namespace orv
