#include "platform/core/freed_memory.h"
#include "tools/orvanto-admin/admin.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

#include <unistd.h>

int main(int argc, char **argv) {
    orv::core::oneHeapForAllThreads();
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Started from inside the event loop, so that exit() also works for a
    // command that finishes without waiting.
    QTimer::singleShot(0, &app, [&]() {
        // A failure the command did not catch still ends the program, said
        // without anything more to allocate.
        orv::admin::runCommand(arguments, in, out, err)
            .then([](int code) { QCoreApplication::exit(code); },
                  [](const std::exception &) {
                      static const char said[] = "Errore: il comando si è interrotto (internal)\n";
                      [[maybe_unused]] const auto written = ::write(2, said, sizeof said - 1);
                      QCoreApplication::exit(1);
                  });
    });
    return QCoreApplication::exec();
}
