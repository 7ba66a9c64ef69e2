#include "platform/ui/awaitable_result.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orv::ui {

void PendingResult::finish(QVariant result) {
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->result = std::move(result);
    // Without an event loop (the application is going away) nothing can
    // resume the waiter any more.
    if (!m_state->waiter || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state = m_state] {
            if (auto h = std::exchange(state->waiter, {}))
                h.resume();
        },
        Qt::QueuedConnection);
}

} // namespace orv::ui
