#include "platform/net/bounded_reply.h"

#include "platform/core/clock.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

#include <limits>
#include <memory>

namespace orv::net {

QCoro::Task<ReplyEnd> awaitBoundedReply(QPointer<QNetworkReply> reply,
                                        std::chrono::milliseconds timeLeft, qint64 maxBytes) {
    if (!reply)
        co_return ReplyEnd::Gone;
    auto end = std::make_shared<ReplyEnd>(ReplyEnd::Finished);
    const auto stop = [reply, end](ReplyEnd why) {
        if (*end != ReplyEnd::Finished)
            return;
        *end = why;
        if (reply && !reply->isFinished())
            reply->abort();
    };
    // Network reading stops once one byte over the limit waits in the reply:
    // the cut then comes without megabytes read ahead of it.
    if (maxBytes > 0 && maxBytes < std::numeric_limits<qint64>::max())
        reply->setReadBufferSize(maxBytes + 1);
    // The announced length counts as well as what arrived: a reply that says
    // it is too large is not waited for.
    const QMetaObject::Connection sizeWatch =
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
                         [stop, maxBytes](qint64 received, qint64 total) {
                             if (received > maxBytes || total > maxBytes)
                                 stop(ReplyEnd::TooLarge);
                         });
    if (timeLeft.count() <= 0)
        stop(ReplyEnd::TimedOut);
    auto deadline = core::clock().schedule(timeLeft, [stop] { stop(ReplyEnd::TimedOut); });
    if (reply && !reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    deadline.reset();
    if (!reply)
        co_return ReplyEnd::Gone;
    QObject::disconnect(sizeWatch);
    // A reply that arrived whole at once may never have reported its progress.
    if (*end == ReplyEnd::Finished && reply->bytesAvailable() > maxBytes)
        *end = ReplyEnd::TooLarge;
    co_return *end;
}

void refuseRedirects(QNetworkRequest &request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
}

} // namespace orv::net
