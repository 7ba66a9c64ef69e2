/*
 * Folds bursts of redraw requests into one queued call: the first request sets a flag and posts to
 * the owner, and later ones return at once until that call runs.
 */
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QMetaObject>

#include <utility>

namespace orv {

RidisegnoInCoda::RidisegnoInCoda(QObject *proprietario, std::function<void()> ridisegna)
    : m_proprietario(proprietario)
    , m_stato(std::make_shared<Stato>()) {
    m_stato->ridisegna = std::move(ridisegna);
}

RidisegnoInCoda::~RidisegnoInCoda() = default;

void RidisegnoInCoda::chiedi() {
    if (m_stato->inCoda || !m_proprietario)
        return;
    m_stato->inCoda = true;
    // The owner is the call's context: Qt drops the call if it goes first.
    QMetaObject::invokeMethod(
        m_proprietario.data(),
        [debole = std::weak_ptr<Stato>(m_stato)] {
            // The local shared pointer keeps the callback alive even if the redraw destroys this
            // object.
            const std::shared_ptr<Stato> stato = debole.lock();
            if (!stato)
                return;
            // Cleared before the redraw, so a request made from inside it queues another turn.
            stato->inCoda = false;
            if (stato->ridisegna)
                stato->ridisegna();
        },
        Qt::QueuedConnection);
}

bool RidisegnoInCoda::inCoda() const {
    return m_stato->inCoda;
}

} // namespace orv
