#pragma once

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QWidget;

namespace orv {
struct ApplicationPlatform;
}

namespace orv::host {

class MainWindow;
struct PlatformServices;

// The program's own version.
QString programVersion();

// What the command line asks of the host. Only a test-only switch exists:
// "--self-test-dump <file>" writes the first menu's items and the window's
// place to <file> as JSON once the application has started (or, when the
// program cannot work, with "unusable": the text it shows), then closes the
// window. With the first page: "pageShownMs" since the process started and
// the process's "footprint" (process_footprint.h) kFootprintSettle later.
struct HostOptions {
    std::optional<QString> selfTestDump;
};
HostOptions parseHostArguments(const QStringList &arguments);
inline constexpr std::chrono::milliseconds kFootprintSettle{500};

// What the window shows until the application's start-up puts its root there.
QWidget *createPlaceholderView(QWidget *parent);

// What the window shows instead of the application when the program cannot
// work (see PlatformServices::unusable).
QWidget *createUnusableView(const QString &text, QWidget *parent);

// {"menu": [...], "geometry": [x, y, w, h], "frame": [...], "available": [...],
// "view": class, "viewName": objectName}: the window's inside, its frame, the
// screen's available area and the view the window shows.
bool writeSelfTestDump(const MainWindow &window, const QString &path,
                       const QJsonObject &extra = {});

// The application library's view of the services.
ApplicationPlatform applicationPlatformOf(const PlatformServices &services);

// Restores the last session, then runs the application library's start-up,
// which puts its root in the window.
QCoro::Task<> startApplication(const PlatformServices &services, QPointer<QMainWindow> window);

// Runs the program: window, menu, services, update check; returns the exit code.
int runHost(const HostOptions &options);

} // namespace orv::host
