#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::test {

// Waits for a task in a test; unlike QCoro::waitFor it takes results that have
// no default value.
template <typename T> T run(QCoro::Task<T> task) {
    auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> {
        co_return std::optional<T>(co_await std::move(t));
    };
    return *QCoro::waitFor(wrapped(std::move(task)));
}

inline void run(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}

} // namespace orv::test
