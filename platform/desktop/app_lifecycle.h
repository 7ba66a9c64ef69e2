#pragma once

#include "platform/core/stream.h"

#include <QMetaObject>

namespace orv::desktop {

enum class LifecycleState {
    Resumed,  // in front and receiving input
    Inactive, // visible but another window has the input
    Paused,   // hidden, minimised or suspended
};

// The application's lifecycle: the current state and every later change.
class AppLifecycle {
public:
    virtual ~AppLifecycle();
    virtual LifecycleState state() const = 0;
    // Each change of state, from the moment of subscribing (no replay).
    virtual core::Stream<LifecycleState> changes() const = 0;
};

LifecycleState lifecycleStateOf(Qt::ApplicationState state);

// Follows QGuiApplication::applicationState.
class QtAppLifecycle : public AppLifecycle {
public:
    QtAppLifecycle();
    ~QtAppLifecycle() override;

    LifecycleState state() const override { return m_state; }
    core::Stream<LifecycleState> changes() const override { return m_changes.stream(); }

private:
    LifecycleState m_state;
    core::Subject<LifecycleState> m_changes;
    QMetaObject::Connection m_connection;
};

// Changes when the test says so.
class FakeAppLifecycle : public AppLifecycle {
public:
    explicit FakeAppLifecycle(LifecycleState initial = LifecycleState::Resumed)
        : m_state(initial) {}
    LifecycleState state() const override { return m_state; }
    core::Stream<LifecycleState> changes() const override { return m_changes.stream(); }
    void setState(LifecycleState state);

private:
    LifecycleState m_state;
    core::Subject<LifecycleState> m_changes;
};

} // namespace orv::desktop
