#include "tools/orvanto-admin/admin.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Started from inside the event loop, so that exit() also works for a
    // command that finishes without waiting.
    QTimer::singleShot(0, &app, [&]() {
        orv::admin::runCommand(arguments, in, out, err).then([](int code) {
            QCoreApplication::exit(code);
        });
    });
    return QCoreApplication::exec();
}
