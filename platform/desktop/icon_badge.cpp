/*
 * Publishes a count for the application's launcher icon as a D-Bus signal. setCount needs a
 * connected bus, then sends the application's URI together with the number and whether to show it.
 * The object path is derived from that same URI, so it stays the same from one update to the next.
 */
#include "platform/desktop/icon_badge.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QVariantMap>

namespace orv::desktop {

IconBadge::~IconBadge() = default;

LauncherEntryBadge::LauncherEntryBadge(QString desktopFileId, QDBusConnection bus)
    : m_desktopFileId(std::move(desktopFileId))
    , m_bus(std::move(bus)) {}

bool LauncherEntryBadge::isSupported() const {
    return m_bus.isConnected();
}

QString LauncherEntryBadge::appUri() const {
    return QStringLiteral("application://") + m_desktopFileId;
}

QString LauncherEntryBadge::objectPath() const {
    // An object path allows only [A-Za-z0-9_]: name the entry by a digest.
    const QByteArray digest =
        QCryptographicHash::hash(appUri().toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("/com/canonical/unity/launcherentry/") + QString::fromLatin1(digest);
}

bool LauncherEntryBadge::setCount(int count) {
    if (!isSupported())
        return false;
    QDBusMessage update = QDBusMessage::createSignal(objectPath(), QString::fromLatin1(kInterface),
                                                     QStringLiteral("Update"));
    // Zero and below hide the badge: -3 is sent as count 0 with count-visible false. The cast
    // fixes the D-Bus type to a 64-bit integer.
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue(qint64(qMax(count, 0)))},
        {QStringLiteral("count-visible"), count > 0},
    };
    update << appUri() << properties;
    // A signal gets no reply, so true means the message was queued, not that a dock showed it.
    return m_bus.send(update);
}

bool FakeIconBadge::setCount(int count) {
    if (!m_supported)
        return false;
    // Keeps the number as given, without raising negatives to zero.
    m_counts.append(count);
    return true;
}

} // namespace orv::desktop
