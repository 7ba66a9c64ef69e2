#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

namespace orv::desktop {

struct ShareRequest {
    QByteArray bytes;
    QString fileName;
    QString title;
    QString subject;
    QRect anchor; // where the share sheet would point, in window coordinates
};

enum class ShareOutcome { Shared, Dismissed, Unavailable };

// Hands a file to the desktop's share sheet.
class ShareService {
public:
    virtual ~ShareService();
    virtual QCoro::Task<ShareOutcome> shareFile(ShareRequest request) = 0;
};

// This desktop has no share sheet: every request answers Unavailable and does
// nothing, so the caller's own fallback runs.
class DesktopShareService : public ShareService {
public:
    QCoro::Task<ShareOutcome> shareFile(ShareRequest request) override;
};

// Records requests and answers with a chosen outcome (Unavailable by default).
class FakeShareService : public ShareService {
public:
    void setOutcome(ShareOutcome outcome) { m_outcome = outcome; }
    const QList<ShareRequest> &requests() const { return m_requests; }
    QCoro::Task<ShareOutcome> shareFile(ShareRequest request) override;

private:
    ShareOutcome m_outcome = ShareOutcome::Unavailable;
    QList<ShareRequest> m_requests;
};

} // namespace orv::desktop
