#pragma once

#include "platform/core/result.h"

#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace orv::desktop {

// Says whether a `file:` URL is one of the file storage's own addresses.
using OwnFileCheck = std::function<bool(const QUrl &)>;

// Which links may be opened: http and https addresses with a host, and the
// storage's own `file:` addresses; "invalid-argument" for anything else.
core::Status checkLink(const QUrl &url, const OwnFileCheck &isOwnFile);

// Opens a link in the desktop's browser or viewer.
class LinkOpener {
public:
    virtual ~LinkOpener();
    virtual QCoro::Task<core::Status> openLink(QUrl url) = 0;
};

class DesktopLinkOpener : public LinkOpener {
public:
    using Launcher = std::function<bool(const QUrl &)>;
    // `launcher` hands the link to the desktop (QDesktopServices by default).
    explicit DesktopLinkOpener(OwnFileCheck isOwnFile = {}, Launcher launcher = {});

    QCoro::Task<core::Status> openLink(QUrl url) override;

private:
    OwnFileCheck m_isOwnFile;
    Launcher m_launcher;
};

// Records the links it would open; refuses the same links as the real one.
class FakeLinkOpener : public LinkOpener {
public:
    explicit FakeLinkOpener(OwnFileCheck isOwnFile = {});

    QCoro::Task<core::Status> openLink(QUrl url) override;

    // Every link asked for, refused ones included.
    const QList<QUrl> &requested() const { return m_requested; }
    // The links that passed the check.
    const QList<QUrl> &opened() const { return m_opened; }
    // What an allowed link answers (success by default).
    void setLaunchResult(core::Status status) { m_launchResult = std::move(status); }

private:
    OwnFileCheck m_isOwnFile;
    QList<QUrl> m_requested;
    QList<QUrl> m_opened;
    core::Status m_launchResult;
};

} // namespace orv::desktop
