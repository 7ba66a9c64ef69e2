#pragma once

#include <QDialog>
#include <QList>

#include <coroutine>
#include <memory>

namespace orv::desktop::detail {

// Awaits a shown dialog: resumes when it is closed (its result) or destroyed
// (Rejected). Keep it a named variable and only plain members: the compiler
// mishandles awaiter temporaries with destructors.
//
//   detail::DialogFinished finished(dialog);
//   const int result = co_await finished;
class DialogFinished {
public:
    explicit DialogFinished(QDialog *dialog)
        : m_dialog(dialog) {}

    bool await_ready() const noexcept { return m_dialog == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Both connections share one flag so the coroutine resumes once.
        auto done = std::make_shared<bool>(false);
        auto connections = std::make_shared<QList<QMetaObject::Connection>>();
        int *result = &m_result;
        auto finish = [result, handle, done, connections](int value) {
            if (*done)
                return;
            *done = true;
            for (const auto &c : *connections)
                QObject::disconnect(c);
            *result = value;
            handle.resume();
        };
        connections->append(QObject::connect(m_dialog, &QDialog::finished, finish));
        connections->append(QObject::connect(m_dialog, &QObject::destroyed,
                                             [finish] { finish(QDialog::Rejected); }));
    }
    int await_resume() const noexcept { return m_result; }

private:
    QDialog *m_dialog;
    int m_result = QDialog::Rejected;
};

} // namespace orv::desktop::detail
