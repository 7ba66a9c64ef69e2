#pragma once

#include "platform/core/result.h"
#include "platform/desktop/link_opener.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace orv::desktop {

// Downloads the bytes at an address. Errors by code name: "http-error" for an
// answer other than 200 (its message names the status, "HTTP 403"),
// "unavailable" when no answer arrives, "invalid-argument" for an address that
// is neither http(s) nor one of the file storage's own, "object-not-found" for
// such an address with no file behind it.
class HttpFetcher {
public:
    virtual ~HttpFetcher();
    virtual QCoro::Task<core::Result<QByteArray>> get(QUrl url) = 0;
};

class NetworkHttpFetcher : public HttpFetcher {
public:
    // `network` may be null (the fetcher then owns one).
    explicit NetworkHttpFetcher(OwnFileCheck isOwnFile = {},
                                QNetworkAccessManager *network = nullptr);
    ~NetworkHttpFetcher() override;

    QCoro::Task<core::Result<QByteArray>> get(QUrl url) override;

private:
    OwnFileCheck m_isOwnFile;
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
