#pragma once

#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace orv::desktop::detail {

// co_await DialogFinished{dialog}: resumes when the dialog is closed (its
// result) or destroyed (Rejected). The dialog must already be shown.
struct DialogFinished {
    QPointer<QDialog> dialog;
    int result = QDialog::Rejected;

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Both connections share one flag so the coroutine resumes once.
        auto done = std::make_shared<bool>(false);
        auto connections = std::make_shared<QList<QMetaObject::Connection>>();
        auto finish = [this, handle, done, connections](int value) {
            if (*done)
                return;
            *done = true;
            for (const auto &c : *connections)
                QObject::disconnect(c);
            result = value;
            handle.resume();
        };
        connections->append(QObject::connect(dialog, &QDialog::finished, finish));
        connections->append(
            QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); }));
    }
    int await_resume() const noexcept { return result; }
};

} // namespace orv::desktop::detail
