#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace orv::test {

// Waits for a task in a test; unlike QCoro::waitFor it takes results that have
// no default value. An exception thrown by the task is caught inside the
// coroutine and thrown again here, so the wait always ends.
template <typename T> T run(QCoro::Task<T> task) {
    std::exception_ptr error;
    auto wrapped = [](QCoro::Task<T> t,
                      std::exception_ptr &failure) -> QCoro::Task<std::optional<T>> {
        try {
            T value = co_await std::move(t);
            co_return std::optional<T>(std::move(value));
        } catch (...) {
            failure = std::current_exception();
        }
        co_return std::nullopt;
    };
    auto result = QCoro::waitFor(wrapped(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void run(QCoro::Task<void> task) {
    std::exception_ptr error;
    auto wrapped = [](QCoro::Task<void> t, std::exception_ptr &failure) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoro::waitFor(wrapped(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

} // namespace orv::test
