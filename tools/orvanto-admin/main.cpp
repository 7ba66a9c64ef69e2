#include "tools/orvanto-admin/admin.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    orv::admin::runCommand(arguments, in, out, err).then([](int code) {
        QCoreApplication::exit(code);
    });
    return QCoreApplication::exec();
}
