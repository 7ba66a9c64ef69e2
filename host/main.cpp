// The program Orvanto: one window with the application inside.
#include "host/host_program.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvanto"));
    QApplication::setApplicationName(QStringLiteral("orvanto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanto"));
    QApplication::setApplicationVersion(orv::host::programVersion());
    return orv::host::runHost(orv::host::parseHostArguments(QApplication::arguments()));
}
