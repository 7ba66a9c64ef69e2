#include "platform/core/freed_memory.h"
#include "tools/orvanto-admin/admin.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <new>
#include <string_view>
#include <system_error>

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
        // A failure the command did not catch (memory short again while it
        // said so) still ends the program, said without anything more to
        // allocate.
        orv::admin::runCommand(arguments, in, out, err)
            .then([](int code) { QCoreApplication::exit(code); },
                  [](const std::exception &e) {
                      static const char memory[] =
                          "Errore: memoria insufficiente: il comando si è fermato prima di finire "
                          "(resource-exhausted)\n";
                      static const char thread[] =
                          "Errore: impossibile avviare un thread (risorse insufficienti): il "
                          "comando si è fermato prima di finire (resource-exhausted)\n";
                      static const char other[] = "Errore: il comando si è interrotto (internal)\n";
                      const auto *system = dynamic_cast<const std::system_error *>(&e);
                      const std::string_view said =
                          dynamic_cast<const std::bad_alloc *>(&e) ? std::string_view(memory)
                          : system && system->code() == std::errc::resource_unavailable_try_again
                              ? std::string_view(thread)
                              : std::string_view(other);
                      [[maybe_unused]] const auto written = ::write(2, said.data(), said.size());
                      QCoreApplication::exit(1);
                  });
    });
    return QCoreApplication::exec();
}
