// The program Orvanto: one window with the application inside.
#include "host/host_program.h"
#include "platform/core/freed_memory.h"
#include "platform/ui/qt_italian.h"

#include <QApplication>

int main(int argc, char **argv) {
    orv::core::mergeFreedMemoryAtOnce();
    orv::core::reuseLargeBlocks();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvanto"));
    QApplication::setApplicationName(QStringLiteral("orvanto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanto"));
    QApplication::setApplicationVersion(orv::host::programVersion());
    // Qt's own dialogs and menus speak Italian like the rest of the program.
    orv::ui::loadQtItalian();
    return orv::host::runHost(orv::host::parseHostArguments(QApplication::arguments()));
}
