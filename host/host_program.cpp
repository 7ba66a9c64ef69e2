#include "host/host_program.h"

#include "host/app_menu.h"
#include "host/drawn_extension_icons.h"
#include "host/main_window.h"
#include "host/platform_services.h"
#include "host/process_footprint.h"
#include "host/updater.h"
#include "main/main.h"
#include "platform/auth/auth_service.h"
#include "platform/core/delay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/theme_look.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>

namespace orv::host {

QString programVersion() {
    return QStringLiteral(ORVANTO_VERSION);
}

HostOptions parseHostArguments(const QStringList &arguments) {
    HostOptions options;
    const qsizetype at = arguments.indexOf(QStringLiteral("--self-test-dump"));
    if (at >= 0 && at + 1 < arguments.size())
        options.selfTestDump = arguments.at(at + 1);
    return options;
}

QWidget *createPlaceholderView(QWidget *parent) {
    auto *placeholder = new QLabel(QStringLiteral("Orvanto"), parent);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setObjectName(QStringLiteral("vista_applicazione"));
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

QWidget *createUnusableView(const QString &text, QWidget *parent) {
    auto *message = new QLabel(text, parent);
    message->setTextFormat(Qt::PlainText);
    message->setObjectName(QStringLiteral("vista_avvio_impossibile"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setMargin(32);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return message;
}

ApplicationPlatform applicationPlatformOf(const PlatformServices &services) {
    return services;
}

QCoro::Task<> startApplication(const PlatformServices &services, QPointer<QMainWindow> window) {
    try {
        // The account of the last session comes back before the first page is chosen.
        if (services.auth)
            co_await services.auth->restoreSession();
        if (!window)
            co_return;
        co_await runApplication(applicationPlatformOf(services), window.data());
    } catch (const std::exception &e) {
        qWarning("The application could not start: %s", e.what());
    }
}

namespace {
QJsonArray rectArray(const QRect &r) {
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}
} // namespace

bool writeSelfTestDump(const MainWindow &window, const QString &path, const QJsonObject &extra) {
    QJsonObject dump = extra;
    dump.insert(QStringLiteral("menu"),
                QJsonArray::fromStringList(firstMenuItems(window.menuBar())));
    dump.insert(QStringLiteral("geometry"), rectArray(window.geometry()));
    dump.insert(QStringLiteral("frame"), rectArray(window.frameGeometry()));
    if (const QWidget *view = window.centralWidget()) {
        dump.insert(QStringLiteral("view"), QString::fromLatin1(view->metaObject()->className()));
        dump.insert(QStringLiteral("viewName"), view->objectName());
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dump.insert(QStringLiteral("available"), rectArray(screen->availableGeometry()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(dump).toJson()) >= 0;
}

namespace {
// Once the application has started: the dump, then the window closes.
QCoro::Task<> selfTest(const PlatformServices &services, QPointer<MainWindow> window,
                       QString path) {
    co_await startApplication(services, window.data());
    // What the user sees first, then the page that follows the splash.
    QJsonObject shown;
    bool splashSeen = false;
    bool pageShown = false;
    for (int step = 0; step < 500 && window; ++step) {
        AppRouter *router = appNavigatorKey();
        RoutePage *current = router ? router->currentPage() : nullptr;
        if (current && current->showingSplash())
            splashSeen = true;
        else if (current && current->page()) {
            shown.insert(QStringLiteral("page"),
                         QString::fromLatin1(current->page()->metaObject()->className()));
            shown.insert(QStringLiteral("pageShownMs"), currentFootprint().msSinceStart);
            pageShown = true;
            break;
        }
        co_await core::delay(std::chrono::milliseconds(20));
    }
    shown.insert(QStringLiteral("splashSeen"), splashSeen);
    if (pageShown) {
        // Memory and libraries once the page has drawn and the program is idle,
        // as the bare-window benchmark measures them.
        co_await core::delay(kFootprintSettle);
        shown.insert(QStringLiteral("footprint"), footprintJson(currentFootprint()));
    }
    if (!window)
        co_return;
    if (!writeSelfTestDump(*window, path, shown))
        qWarning("Self-test dump could not be written");
    window->close();
}

// The file's check runs off the UI thread while the window shows its
// placeholder; a program that cannot work says why in the whole window.
QCoro::Task<> startOrRefuse(PlatformServices &services, QPointer<MainWindow> window,
                            HostOptions options) {
    co_await awaitDatabaseCheck(services);
    if (!window)
        co_return;
    if (services.unusable.isEmpty()) {
        if (options.selfTestDump)
            co_await selfTest(services, window, *options.selfTestDump);
        else
            co_await startApplication(services, window.data());
        co_return;
    }
    window->setCentralWidget(createUnusableView(services.unusable, window));
    if (!options.selfTestDump)
        co_return;
    const QJsonObject shown{{QStringLiteral("unusable"), services.unusable}};
    if (!writeSelfTestDump(*window, *options.selfTestDump, shown))
        qWarning("Self-test dump could not be written");
    // This may run before the event loop has started: the window closes from
    // inside it, so that closing ends the program.
    QMetaObject::invokeMethod(window.data(), &QWidget::close, Qt::QueuedConnection);
}
} // namespace

int runHost(const HostOptions &options) {
    QApplication::setQuitOnLastWindowClosed(true);
    // The window, its menu bar and the placeholder draw in the theme's look from the start.
    QApplication::setStyle(styleWithDrawnExtensionIcons());
    installThemeLook();

    PlatformServices services = buildPlatformServices();

    MainWindow window(MainWindow::openSettings());
    // The placeholder shows until the application's start-up puts its root in the window.
    window.setCentralWidget(createPlaceholderView(&window));
    buildApplicationMenu(window.menuBar(), &window, programVersion());

    Updater updater(services.updateFeed, programVersion(), &window);
    services.configureUpdater(updater);
    addUpdatesMenuItem(window.menuBar(), &updater);

    window.restoreOrFit();
    window.show();
    startOrRefuse(services, &window, options);
    updater.checkAtLaunch();

    return QApplication::exec();
}

} // namespace orv::host
