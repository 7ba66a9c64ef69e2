/*
 * Runs the choice of a request's start and end: a button opens a picker, the outcome passes
 * through the rules of logica_richieste, the step advances, and aggiorna redraws labels, length
 * and buttons before cambiato is emitted. Listeners of that signal therefore find the new values
 * already in place and shown.
 */
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "platform/core/clock.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

PeriodoRichiesta::PeriodoRichiesta(ConfigPeriodo config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config)) {
    // From here on only m_config may be read, because the parameter `config` has been moved from.
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(18);
    // The button actions hold a guarded pointer, as they may start after this widget is gone.
    QPointer<PeriodoRichiesta> self(this);
    m_testoInizio = etichettaValore(QStringLiteral("periodo_inizio"), this);
    m_bottoneInizio = bottoneScelta(
        m_config.testoInizio, QStringLiteral("periodo_scegli_inizio"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliInizio();
        },
        this);
    m_testoFine = etichettaValore(QStringLiteral("periodo_fine"), this);
    m_bottoneFine = bottoneScelta(
        m_config.testoFine, QStringLiteral("periodo_scegli_fine"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliFine();
        },
        this);
    l->addWidget(m_testoInizio);
    l->addWidget(m_bottoneInizio);
    l->addWidget(m_testoFine);
    l->addWidget(m_bottoneFine);
    // Without a length function m_durata stays null, which is what aggiorna tests.
    if (m_config.durata)
        l->addWidget(rigaDurata(&m_durata, this));
    aggiorna();
}

void PeriodoRichiesta::aggiorna() {
    mostraValore(m_testoInizio, m_config.formatoInizio, m_inizio);
    mostraValore(m_testoFine, m_config.formatoFine, m_fine);
    if (m_durata) {
        // The length function is called only with both ends set; a missing end or an empty answer
        // shows "00:00".
        const std::optional<QString> durata =
            m_inizio && m_fine ? m_config.durata(m_inizio, m_fine) : std::nullopt;
        m_durata->setText(durata.value_or(QStringLiteral("00:00")));
    }
    m_bottoneInizio->setAttivo(m_passo.inizioAttivo());
    m_bottoneFine->setAttivo(m_passo.fineAttiva());
}

QCoro::Task<void> PeriodoRichiesta::scegliInizio() {
    QPointer<PeriodoRichiesta> self(this);
    const QDate oggi = core::clock().today();
    const QDate primo = m_config.inizioDaOggi ? oggi : kPrimoGiornoRichieste;
    std::optional<QDateTime> scelto;
    if (m_config.sceltaInizio == ConfigPeriodo::Scelta::giorno) {
        const std::optional<QDate> giorno = co_await scegliGiornoRichiesta(this, oggi, primo);
        if (giorno)
            scelto = giornoLocale(*giorno);
    } else {
        scelto = co_await scegliMomentoRichiesta(this, oggi, primo, adessoLocale().time());
    }
    // The widget can be destroyed while the picker is open, so no member is touched before this
    // check.
    if (!self)
        co_return;
    m_inizio = inizioDopoScelta(m_inizio, scelto);
    // The step advances even when the picker was cancelled, so the end button is enabled after the
    // first visit to the start picker.
    m_passo.inizioScelto();
    aggiorna();
    Q_EMIT cambiato();
}

QCoro::Task<void> PeriodoRichiesta::scegliFine() {
    QPointer<PeriodoRichiesta> self(this);
    const QDate giornoInizio = m_inizio ? m_inizio->date() : core::clock().today();
    // With a start set, the end picker offers no earlier day; without one it opens on today but
    // reaches back to the first request day.
    const QDate primo = m_inizio ? m_inizio->date() : kPrimoGiornoRichieste;
    const QTime oraIniziale = (m_inizio ? *m_inizio : adessoLocale()).time();
    std::optional<QDateTime> scelto;
    switch (m_config.sceltaFine) {
    case ConfigPeriodo::Scelta::giorno: {
        const std::optional<QDate> giorno =
            co_await scegliGiornoRichiesta(this, giornoInizio, primo);
        if (giorno)
            scelto = giornoLocale(*giorno);
        break;
    }
    case ConfigPeriodo::Scelta::giornoEOra:
        scelto = co_await scegliMomentoRichiesta(this, giornoInizio, primo, oraIniziale);
        break;
    // The picker gives only a time, which is put on the start's day: with a start on 5 March at
    // 09:30, choosing 13:00 gives 5 March at 13:00.
    case ConfigPeriodo::Scelta::ora: {
        const std::optional<QTime> ora = co_await scegliOraRichiesta(this, oraIniziale);
        if (ora)
            scelto = momentoLocale(giornoInizio, *ora);
        break;
    }
    }
    if (!self)
        co_return;
    m_fine = fineDopoScelta(m_fine, scelto, m_inizio);
    m_passo.fineScelta();
    aggiorna();
    Q_EMIT cambiato();
}

} // namespace orv
