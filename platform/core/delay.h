#pragma once

#include "platform/core/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace orv::core {

// co_await delay(500ms): resumes after the given time on clock(). A zero or
// negative duration completes at once.
QCoro::Task<> delay(std::chrono::milliseconds after);

// A single-shot or repeating timer driven by clock(). The callback may stop,
// restart or destroy the timer.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    // (Re)starts the timer; a running one is restarted with the new values.
    void start(std::chrono::milliseconds interval, std::function<void()> callback);
    void stop();
    bool isActive() const { return m_token != nullptr; }
    std::chrono::milliseconds interval() const { return m_interval; }

private:
    void arm();
    void fire();

    std::chrono::milliseconds m_interval{0};
    std::function<void()> m_callback;
    std::unique_ptr<TimerToken> m_token;
    bool m_singleShot = false;
};

} // namespace orv::core
