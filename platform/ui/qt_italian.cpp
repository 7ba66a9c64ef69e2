/*
 * Installs a translator for Qt's own texts at most once per process, falling back from one
 * catalogue to another.
 */
#include "platform/ui/qt_italian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orv::ui {

bool loadQtItalian() {
    // Set only after an install, so a call that failed can be tried again later.
    static bool loaded = false;
    if (loaded)
        return true;
    // The application object owns the translator, so it must exist before one is made.
    if (!QCoreApplication::instance())
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_it" gathers the modules' files where it exists; qtbase_it alone
    // holds the widgets' texts.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_it"), folder) &&
        !translator->load(QStringLiteral("qt_it"), folder)) {
        delete translator;
        qWarning("ui: Qt's Italian texts are not installed in %s (package "
                 "qt6-translations-l10n)",
                 qPrintable(folder));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = true;
    return true;
}

} // namespace orv::ui
