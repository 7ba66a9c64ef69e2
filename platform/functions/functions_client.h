#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <variant>

namespace orv::functions {

// A failed call: the callable-function code in lower case with hyphens
// ("unavailable", "deadline-exceeded", "permission-denied", ...), the message
// (empty when the server sent none) and the details as the server sent them
// (null when it sent none).
struct CallError {
    QString code;
    QString message;
    QJsonValue details;

    bool operator==(const CallError &) const = default;
};

// The outcome of a call: the reply (any JSON value, null included) or an error.
class CallResult {
public:
    static CallResult success(QJsonValue reply) { return CallResult(std::move(reply)); }
    static CallResult failure(QString code, QString message = {}, QJsonValue details = {}) {
        return CallResult(CallError{std::move(code), std::move(message), std::move(details)});
    }

    // An "unknown" failure, so that a result nobody filled in never reads as success.
    CallResult()
        : m_state(CallError{QStringLiteral("unknown"), {}, {}}) {}
    CallResult(CallError error)
        : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<QJsonValue>(m_state); }
    explicit operator bool() const { return ok(); }
    // The reply; only when ok().
    const QJsonValue &value() const { return std::get<QJsonValue>(m_state); }
    // The error; only when !ok().
    const CallError &error() const { return std::get<CallError>(m_state); }
    QString errorCode() const { return ok() ? QString() : error().code; }

private:
    explicit CallResult(QJsonValue reply)
        : m_state(std::move(reply)) {}

    std::variant<QJsonValue, CallError> m_state;
};

// Message of the failure when no server is configured; it reaches the user.
inline constexpr const char *kNotConfiguredMessage = "Server non configurato";

// Calls server functions by name. A call never throws: every failure is a
// CallResult with an error code.
class FunctionsClient {
public:
    virtual ~FunctionsClient();

    // Calls `name` with `args`; a call that takes longer than `timeout` from
    // its start (the refresh of the ID token included) gives "deadline-exceeded".
    QCoro::Task<CallResult> call(QString name, QJsonObject args, std::chrono::milliseconds timeout);
    QCoro::Task<CallResult> call(QString name, QVariantMap args, std::chrono::milliseconds timeout);

protected:
    virtual QCoro::Task<CallResult> doCall(QString name, QJsonObject args,
                                           std::chrono::milliseconds timeout) = 0;
};

} // namespace orv::functions
