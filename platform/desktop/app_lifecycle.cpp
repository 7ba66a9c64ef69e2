/*
 * Maps Qt's application state onto the app's own lifecycle states and reports changes through
 * m_changes. The Qt-backed class follows the application's signal, while the fake one is driven by
 * setState().
 */
#include "platform/desktop/app_lifecycle.h"

#include <QGuiApplication>

namespace orv::desktop {

AppLifecycle::~AppLifecycle() = default;

LifecycleState lifecycleStateOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return LifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return LifecycleState::Inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return LifecycleState::Paused;
    }
    return LifecycleState::Inactive;
}

QtAppLifecycle::QtAppLifecycle()
    : m_state(lifecycleStateOf(QGuiApplication::applicationState())) {
    m_connection = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                                    [this](Qt::ApplicationState state) {
                                        const LifecycleState next = lifecycleStateOf(state);
                                        // Hidden and Suspended both map to Paused, so moving
                                        // between them reports nothing.
                                        if (next == m_state)
                                            return;
                                        // Stored before the change is announced, so the state is
                                        // already current then.
                                        m_state = next;
                                        m_changes.add(next);
                                    });
}

QtAppLifecycle::~QtAppLifecycle() {
    // The lambda captures this but is bound to qApp, so it would outlive the object without this.
    QObject::disconnect(m_connection);
}

void FakeAppLifecycle::setState(LifecycleState state) {
    if (state == m_state)
        return;
    m_state = state;
    m_changes.add(state);
}

} // namespace orv::desktop
