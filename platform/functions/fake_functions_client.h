#pragma once

#include "platform/functions/functions_client.h"

#include <QHash>
#include <QList>
#include <QQueue>

#include <functional>
#include <optional>

namespace orv::functions {

// An in-process stand-in for the server functions, for page tests: records
// every call and answers from a script. A scripted answer may come after a
// delay on the platform clock; a delay at or beyond the call's timeout gives
// "deadline-exceeded", as the real client does. A call nothing was scripted
// for gives "not-found".
class FakeFunctionsClient : public FunctionsClient {
public:
    struct Call {
        QString name;
        QJsonObject args;
        std::chrono::milliseconds timeout;
    };
    struct Answer {
        CallResult result;
        std::chrono::milliseconds delay{0};
    };
    // Computes the answer of a call; nullopt falls through to the standing answer.
    using Handler = std::function<std::optional<Answer>(const Call &)>;

    FakeFunctionsClient();
    ~FakeFunctionsClient() override;

    // Every call of `name` from now on gets `result` (after `delay`).
    void answer(const QString &name, CallResult result,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The next call of `name` gets `result`; queued answers come before the standing one.
    void answerOnce(const QString &name, CallResult result,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Consulted first for every call.
    void setHandler(Handler handler);

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsTo(const QString &name) const;
    // Forgets the recorded calls (the script stays).
    void clearCalls() { m_calls.clear(); }

protected:
    QCoro::Task<CallResult> doCall(QString name, QJsonObject args,
                                   std::chrono::milliseconds timeout) override;

private:
    Answer answerFor(const Call &call);

    QList<Call> m_calls;
    QHash<QString, Answer> m_standing;
    QHash<QString, QQueue<Answer>> m_queued;
    Handler m_handler;
};

} // namespace orv::functions
