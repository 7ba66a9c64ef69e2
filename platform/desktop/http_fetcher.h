#pragma once

#include "platform/core/result.h"
#include "platform/desktop/link_opener.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace orv::desktop {

// Downloads the bytes at an address. Errors by code name: "http-error" for an
// answer other than 200 (its message names the status, "HTTP 403"),
// "unavailable" when no answer arrives, "invalid-argument" for an address that
// is neither http(s) nor one of the file storage's own, "object-not-found" for
// such an address with no file behind it, "deadline-exceeded" when the whole
// download takes longer than its time, "resource-exhausted" for a reply over
// 32 MiB.
class HttpFetcher {
public:
    virtual ~HttpFetcher();
    virtual QCoro::Task<core::Result<QByteArray>> get(QUrl url) = 0;
};

class NetworkHttpFetcher : public HttpFetcher {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(60);

    // `network` may be null (the fetcher then owns one). `timeout` is the
    // whole download's, on the platform clock.
    explicit NetworkHttpFetcher(OwnFileCheck isOwnFile = {},
                                QNetworkAccessManager *network = nullptr,
                                std::chrono::milliseconds timeout = kDefaultTimeout);
    ~NetworkHttpFetcher() override;

    QCoro::Task<core::Result<QByteArray>> get(QUrl url) override;

private:
    OwnFileCheck m_isOwnFile;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_ownedNetwork;
    QPointer<QNetworkAccessManager> m_network;
};

// Answers from a table of addresses; an address not in it gives "HTTP 404".
class FakeHttpFetcher : public HttpFetcher {
public:
    void set(const QUrl &url, core::Result<QByteArray> answer);
    const QList<QUrl> &requested() const { return m_requested; }
    QCoro::Task<core::Result<QByteArray>> get(QUrl url) override;

private:
    QHash<QUrl, core::Result<QByteArray>> m_answers;
    QList<QUrl> m_requested;
};

} // namespace orv::desktop
