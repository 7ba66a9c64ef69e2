#include "host/host_program.h"

#include "host/app_menu.h"
#include "host/main_window.h"
#include "host/platform_services.h"
#include "host/updater.h"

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

QWidget *createApplicationView(PlatformServices &services, QWidget *parent) {
    Q_UNUSED(services);
    // Shown until the application library's start-up takes the window over.
    auto *placeholder = new QLabel(QStringLiteral("Orvanto"), parent);
    placeholder->setObjectName(QStringLiteral("vista_applicazione"));
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

namespace {
QJsonArray rectArray(const QRect &r) {
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}
} // namespace

bool writeSelfTestDump(const MainWindow &window, const QString &path) {
    QJsonObject dump;
    dump.insert(QStringLiteral("menu"),
                QJsonArray::fromStringList(firstMenuItems(window.menuBar())));
    dump.insert(QStringLiteral("geometry"), rectArray(window.geometry()));
    dump.insert(QStringLiteral("frame"), rectArray(window.frameGeometry()));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dump.insert(QStringLiteral("available"), rectArray(screen->availableGeometry()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(dump).toJson()) >= 0;
}

int runHost(const HostOptions &options) {
    QApplication::setQuitOnLastWindowClosed(true);

    PlatformServices services = buildPlatformServices();

    MainWindow window(MainWindow::openSettings());
    window.setCentralWidget(createApplicationView(services, &window));
    buildApplicationMenu(window.menuBar(), &window, programVersion());

    Updater updater(services.updateFeed, programVersion(), &window);
    services.configureUpdater(updater);
    addUpdatesMenuItem(window.menuBar(), &updater);

    window.restoreOrFit();
    window.show();
    updater.checkAtLaunch();

    if (options.selfTestDump) {
        const QString path = *options.selfTestDump;
        QMetaObject::invokeMethod(
            &window,
            [&window, path] {
                if (!writeSelfTestDump(window, path))
                    qWarning("Self-test dump could not be written");
                window.close();
            },
            Qt::QueuedConnection);
    }
    return QApplication::exec();
}

} // namespace orv::host
