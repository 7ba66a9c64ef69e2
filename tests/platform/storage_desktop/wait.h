#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::test {

// QCoro::waitFor for results that have no default value.
template <typename T> T wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

} // namespace orv::test
