/*
 * Fetches the bytes behind an address, from disk for the storage's own file URLs and over the
 * network otherwise. A request first passes checkLink, then takes one of the two routes, and each
 * failure becomes an Error with its own code. The network route waits for a reply bounded by
 * m_timeout, and looks at how the wait ended before it looks at the HTTP status. The fake skips
 * the link check and answers from its table.
 */
#include "platform/desktop/http_fetcher.h"

#include "platform/net/bounded_reply.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orv::desktop {

namespace {

core::Error httpError(int status) {
    return core::Error{QStringLiteral("http-error"), QStringLiteral("HTTP %1").arg(status)};
}

} // namespace

HttpFetcher::~HttpFetcher() = default;

NetworkHttpFetcher::NetworkHttpFetcher(OwnFileCheck isOwnFile, QNetworkAccessManager *network,
                                       std::chrono::milliseconds timeout)
    : m_isOwnFile(std::move(isOwnFile))
    , m_timeout(timeout.count() > 0 ? timeout : kDefaultTimeout) {
    if (!network) {
        m_ownedNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownedNetwork.get();
    }
    // A manager passed in stays the caller's. The QPointer notices if it is destroyed first, and
    // get() then answers "unavailable".
    m_network = network;
}

NetworkHttpFetcher::~NetworkHttpFetcher() = default;

QCoro::Task<core::Result<QByteArray>> NetworkHttpFetcher::get(QUrl url) {
    // A local file gets past this line only when m_isOwnFile accepts it, so without that function
    // no file is read below.
    if (core::Status check = checkLink(url, m_isOwnFile); !check)
        co_return check.error();

    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.exists())
            co_return core::Error{QStringLiteral("object-not-found"),
                                  QStringLiteral("File non trovato")};
        if (!file.open(QIODevice::ReadOnly))
            co_return core::Error{QStringLiteral("unknown"),
                                  QStringLiteral("Impossibile leggere il file")};
        co_return file.readAll();
    }

    if (!m_network)
        co_return core::Error{QStringLiteral("unavailable"),
                              QStringLiteral("Server non raggiungibile")};
    QPointer<QNetworkReply> reply = m_network->get(QNetworkRequest(url));
    auto finished = net::awaitBoundedReply(reply, m_timeout);
    const net::ReplyEnd end = co_await std::move(finished);
    // Must be handled before anything else, because the lines below dereference the reply.
    if (end == net::ReplyEnd::Gone)
        co_return core::Error{QStringLiteral("unavailable"),
                              QStringLiteral("Server non raggiungibile")};
    // Deletion waits for the event loop, so the status and the body can still be read below, and
    // each later return is covered.
    reply->deleteLater();
    if (end == net::ReplyEnd::TimedOut)
        co_return core::Error{QStringLiteral("deadline-exceeded"), QStringLiteral("Tempo scaduto")};
    if (end == net::ReplyEnd::TooLarge)
        co_return core::Error{QStringLiteral("resource-exhausted"),
                              QStringLiteral("File troppo grande")};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there was no HTTP answer at all, as when the connection fails.
    if (!status.isValid())
        co_return core::Error{QStringLiteral("unavailable"),
                              QStringLiteral("Server non raggiungibile")};
    // Other success codes count as errors too: a 204 gives "HTTP 204".
    if (status.toInt() != 200)
        co_return httpError(status.toInt());
    co_return reply->readAll();
}

void FakeHttpFetcher::set(const QUrl &url, core::Result<QByteArray> answer) {
    m_answers.insert(url, std::move(answer));
}

QCoro::Task<core::Result<QByteArray>> FakeHttpFetcher::get(QUrl url) {
    m_requested.append(url);
    auto it = m_answers.constFind(url);
    if (it == m_answers.constEnd())
        co_return httpError(404);
    // The entry stays in the table, so repeated requests for an address get the same answer.
    co_return *it;
}

} // namespace orv::desktop
