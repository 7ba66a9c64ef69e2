/*
 * Decides which links may be opened and hands the allowed ones to the desktop. Both openers run
 * checkLink before anything else can act on the link, and return its failure unchanged.
 */
#include "platform/desktop/link_opener.h"

#include <QDesktopServices>

namespace orv::desktop {

core::Status checkLink(const QUrl &url, const OwnFileCheck &isOwnFile) {
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return {};
    // An empty isOwnFile is tested before the call, as calling it would throw; without one, every
    // local file is refused.
    if (url.isValid() && url.isLocalFile() && isOwnFile && isOwnFile(url))
        return {};
    return core::Status::failure(QStringLiteral("invalid-argument"),
                                 QStringLiteral("Indirizzo non consentito"));
}

LinkOpener::~LinkOpener() = default;

DesktopLinkOpener::DesktopLinkOpener(OwnFileCheck isOwnFile, Launcher launcher)
    : m_isOwnFile(std::move(isOwnFile))
    , m_launcher(std::move(launcher)) {
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<core::Status> DesktopLinkOpener::openLink(QUrl url) {
    if (core::Status check = checkLink(url, m_isOwnFile); !check)
        co_return check;
    // Success means the launcher took the link, not that the page or file was shown.
    if (!m_launcher(url))
        co_return core::Status::failure(QStringLiteral("unavailable"),
                                        QStringLiteral("Impossibile aprire il collegamento"));
    co_return core::Status();
}

FakeLinkOpener::FakeLinkOpener(OwnFileCheck isOwnFile)
    : m_isOwnFile(std::move(isOwnFile)) {}

QCoro::Task<core::Status> FakeLinkOpener::openLink(QUrl url) {
    // Recorded before the check, so a refused link appears in requested() but not in opened().
    m_requested.append(url);
    if (core::Status check = checkLink(url, m_isOwnFile); !check)
        co_return check;
    m_opened.append(url);
    co_return m_launchResult;
}

} // namespace orv::desktop
