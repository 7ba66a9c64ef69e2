#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orv::host {

class MainWindow;
struct PlatformServices;

// The program's own version.
QString programVersion();

// What the command line asks of the host. Only a test-only switch exists:
// "--self-test-dump <file>" writes the first menu's items and the window's
// place to <file> as JSON once the window is shown, then closes the window.
struct HostOptions {
    std::optional<QString> selfTestDump;
};
HostOptions parseHostArguments(const QStringList &arguments);

// The view of the application library inside the main window.
QWidget *createApplicationView(PlatformServices &services, QWidget *parent);

// {"menu": [...], "geometry": [x, y, w, h], "frame": [...], "available": [...]}:
// the window's inside, its frame and the screen's available area.
bool writeSelfTestDump(const MainWindow &window, const QString &path);

// Runs the program: window, menu, services, update check; returns the exit code.
int runHost(const HostOptions &options);

} // namespace orv::host
