#include "host/main_window.h"

#include "host/window_geometry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace orv::host {

MainWindow::MainWindow(std::unique_ptr<QSettings> settings, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orvanto"));
}

MainWindow::~MainWindow() = default;

std::unique_ptr<QSettings> MainWindow::openSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Orvanto"), QStringLiteral("finestra"));
}

void MainWindow::restoreOrFit() {
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // Wayland lets no window place itself: only the size applies there.
    const bool sizeOnly = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const auto apply = [&](const QRect &rect) {
        if (sizeOnly)
            resize(rect.size());
        else
            setGeometry(rect);
    };
    // The saved place is the window's inside, restored as it was.
    if (const auto saved = savedGeometry(*m_settings, screens)) {
        apply(*saved);
        return;
    }
    // Without a screen the window keeps its default size. The fitted place is
    // for the whole window, frame included, whose size the platform window knows.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        winId();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        apply(firstLaunchGeometry(screen->availableGeometry()).marginsRemoved(frame));
    }
}

void MainWindow::saveWindowGeometry() {
    host::saveGeometry(*m_settings,
                       isMaximized() || isFullScreen() ? normalGeometry() : geometry());
}

void MainWindow::closeEvent(QCloseEvent *event) {
    saveWindowGeometry();
    QMainWindow::closeEvent(event);
}

} // namespace orv::host
