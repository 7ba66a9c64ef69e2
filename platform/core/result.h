#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace orv::core {

// An error of a platform service, by code name ("invalid-argument", "not-found",
// "unavailable", ...) with the service's message.
struct Error {
    QString code;
    QString message;

    bool operator==(const Error &) const = default;
};

// The outcome of an operation that can fail: a value or an Error.
template <typename T> class Result {
public:
    Result(T value)
        : m_state(std::move(value)) {}
    Result(Error error)
        : m_state(std::move(error)) {}

    static Result failure(QString code, QString message = {}) {
        return Result(Error{std::move(code), std::move(message)});
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const { return std::get<Error>(m_state); }
    QString errorCode() const { return ok() ? QString() : error().code; }

private:
    std::variant<T, Error> m_state;
};

// The outcome of an operation that gives back nothing but can fail.
class Status {
public:
    Status() = default;
    Status(Error error)
        : m_error(std::move(error)) {}

    static Status failure(QString code, QString message = {}) {
        return Status(Error{std::move(code), std::move(message)});
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *m_error; }
    QString errorCode() const { return ok() ? QString() : m_error->code; }

private:
    std::optional<Error> m_error;
};

} // namespace orv::core
