/*
 * Counts runs per key and tells the buttons registered under that key when to look busy. A wrapped
 * action raises its key's count, refreshes the buttons, awaits the real work and undoes both on
 * leaving. Wrapper and tracker share the state, so a run can finish after the tracker is gone.
 */
#include "tessel_flow/widgets/azioni_in_corso.h"

namespace orv {

AzioniInCorso::AzioniInCorso()
    : m_stato(std::make_shared<Stato>()) {}

void AzioniInCorso::Stato::mostra(const QString &chiave) {
    const bool occupato = inCorso.value(chiave) > 0;
    QList<QPointer<FFButtonWidget>> &lista = bottoni[chiave];
    lista.removeIf([](const QPointer<FFButtonWidget> &b) { return b.isNull(); });
    for (const QPointer<FFButtonWidget> &b : lista)
        b->setBusy(occupato);
}

AsyncAction AzioniInCorso::azione(const QString &chiave, AsyncAction azione) const {
    // An empty action stays empty, so a button built with it starts disabled.
    if (!azione)
        return {};
    return [stato = m_stato, chiave, azione]() -> QCoro::Task<void> {
        if (stato->inCorso.value(chiave) > 0)
            co_return;
        ++stato->inCorso[chiave];
        stato->mostra(chiave);
        // Ends the run however the action ends (a throw goes on to the button).
        struct Fine {
            std::shared_ptr<Stato> stato;
            QString chiave;
            ~Fine() {
                // A count falling from 1 to 0 drops its entry before the refresh, so the buttons
                // read idle.
                if (--stato->inCorso[chiave] <= 0)
                    stato->inCorso.remove(chiave);
                stato->mostra(chiave);
            }
        } fine{stato, chiave};
        co_await azione();
    };
}

bool AzioniInCorso::inCorso(const QString &chiave) const {
    return m_stato->inCorso.value(chiave) > 0;
}

bool AzioniInCorso::alcunaInCorso() const {
    for (const int n : std::as_const(m_stato->inCorso))
        if (n > 0)
            return true;
    return false;
}

void AzioniInCorso::segui(FFButtonWidget *bottone, const QString &chiave) const {
    if (!bottone)
        return;
    m_stato->bottoni[chiave].append(QPointer<FFButtonWidget>(bottone));
    bottone->setBusy(inCorso(chiave));
}

} // namespace orv
