/*
 * Answers calls from a script held in three places, which answerFor tries in order: the handler,
 * the queue of one-time answers, the standing answer. doCall records the call, picks its answer
 * and only then waits, so a call that times out still uses up its queued answer.
 */
#include "platform/functions/fake_functions_client.h"

#include "platform/core/delay.h"

namespace orv::functions {

FakeFunctionsClient::FakeFunctionsClient() = default;
FakeFunctionsClient::~FakeFunctionsClient() = default;

void FakeFunctionsClient::answer(const QString &name, CallResult result,
                                 std::chrono::milliseconds delay) {
    // A later standing answer for the same name replaces the earlier one.
    m_standing.insert(name, Answer{std::move(result), delay});
}

void FakeFunctionsClient::answerOnce(const QString &name, CallResult result,
                                     std::chrono::milliseconds delay) {
    m_queued[name].enqueue(Answer{std::move(result), delay});
}

void FakeFunctionsClient::setHandler(Handler handler) {
    m_handler = std::move(handler);
}

QList<FakeFunctionsClient::Call> FakeFunctionsClient::callsTo(const QString &name) const {
    QList<Call> out;
    for (const Call &call : m_calls) {
        if (call.name == name)
            out.append(call);
    }
    return out;
}

FakeFunctionsClient::Answer FakeFunctionsClient::answerFor(const Call &call) {
    if (m_handler) {
        // A nullopt moves on to the queued answers first and then to the standing one.
        if (std::optional<Answer> answer = m_handler(call))
            return *answer;
    }
    auto queued = m_queued.find(call.name);
    // A drained queue stays in the hash, so emptiness is tested as well as presence.
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->dequeue();
    auto standing = m_standing.constFind(call.name);
    if (standing != m_standing.constEnd())
        return *standing;
    return Answer{CallResult::failure(QStringLiteral("not-found"),
                                      QStringLiteral("No answer scripted for %1").arg(call.name)),
                  std::chrono::milliseconds(0)};
}

QCoro::Task<CallResult> FakeFunctionsClient::doCall(QString name, QJsonObject args,
                                                    std::chrono::milliseconds timeout) {
    Call call{std::move(name), std::move(args), timeout};
    m_calls.append(call);
    Answer answer = answerFor(call);
    // A delay of 5 s against a timeout of 3 s fails after 3 s. A timeout of zero or less sets no
    // limit here, and the full delay is waited.
    if (timeout.count() > 0 && answer.delay >= timeout) {
        co_await core::delay(timeout);
        co_return CallResult::failure(QStringLiteral("deadline-exceeded"),
                                      QStringLiteral("Tempo scaduto"));
    }
    if (answer.delay.count() > 0)
        co_await core::delay(answer.delay);
    co_return answer.result;
}

} // namespace orv::functions
