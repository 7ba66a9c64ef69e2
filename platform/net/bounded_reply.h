#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QPointer>

#include <chrono>

class QNetworkReply;

namespace orv::net {

// The most a reply may hold: larger ones are cut off instead of kept in memory.
inline constexpr qint64 kMaxReplyBytes = qint64(32) * 1024 * 1024;

// How waiting for a reply ended.
enum class ReplyEnd {
    Finished, // the server answered (any status) or the connection failed
    TimedOut, // the deadline passed first; the reply was aborted
    TooLarge, // it grew past the size limit; the reply was aborted
    Gone,     // the reply object was deleted meanwhile
};

// Waits until the reply finishes, at most `timeLeft` on the platform clock from
// now (the total for the call, not an inactivity timer: a server sending one
// byte every few seconds does not keep it going) and at most `maxBytes` of
// body. A deadline at or below zero ends the wait at once.
QCoro::Task<ReplyEnd> awaitBoundedReply(QPointer<QNetworkReply> reply,
                                        std::chrono::milliseconds timeLeft,
                                        qint64 maxBytes = kMaxReplyBytes);

// A request that follows no redirect: a 3xx comes back as the answer.
void refuseRedirects(QNetworkRequest &request);

// True for a 3xx status.
inline bool isRedirect(int status) {
    return status >= 300 && status < 400;
}

} // namespace orv::net
