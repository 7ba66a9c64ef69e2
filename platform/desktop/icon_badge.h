#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

namespace orv::desktop {

// The count on the application's icon. Where the desktop has no such count,
// isSupported() is false and setCount() does nothing; neither ever fails.
class IconBadge {
public:
    virtual ~IconBadge();
    virtual bool isSupported() const = 0;
    // True when the desktop was told the count.
    virtual bool setCount(int count) = 0;
};

// The launcher count of docks and task bars that follow the Unity launcher
// entry convention (KDE Plasma, Dash to Dock, Plank): an Update signal on the
// session bus naming the application's desktop file.
class LauncherEntryBadge : public IconBadge {
public:
    static constexpr const char *kInterface = "com.canonical.Unity.LauncherEntry";

    explicit LauncherEntryBadge(QString desktopFileId = QStringLiteral("orvanto.desktop"),
                                QDBusConnection bus = QDBusConnection::sessionBus());

    bool isSupported() const override;
    bool setCount(int count) override;

    QString appUri() const;
    QString objectPath() const;

private:
    QString m_desktopFileId;
    QDBusConnection m_bus;
};

// Records the counts set.
class FakeIconBadge : public IconBadge {
public:
    explicit FakeIconBadge(bool supported = true)
        : m_supported(supported) {}
    bool isSupported() const override { return m_supported; }
    bool setCount(int count) override;
    const QList<int> &counts() const { return m_counts; }

private:
    bool m_supported;
    QList<int> m_counts;
};

} // namespace orv::desktop
