/*
 * Finds the cloud module, resolves its entry point and lets it fill in the result. The search runs
 * once per process: its entry or its error text stays in static variables, and later calls reuse
 * them, so a failed load is not retried until the program restarts.
 */
#include "host/cloud_database_loader.h"

#include "platform/db/cloud/cloud_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace orv::host {

namespace {

// Loaded once and never unloaded: the database and its listeners live on
// its code until the program ends.
db::CloudModuleOpen loadCloudModule(QString *why) {
    static db::CloudModuleOpen entry = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        QStringList folders{QCoreApplication::applicationDirPath()};
#ifdef ORVANTO_CLOUD_MODULE_DIR
        folders << QStringLiteral(ORVANTO_CLOUD_MODULE_DIR);
#endif
        for (const QString &folder : folders) {
            // Destroying a QLibrary does not unload its library, so this local object may go out
            // of scope while the entry stays valid.
            QLibrary module(QDir(folder).filePath(QString::fromLatin1(db::kCloudModuleName)));
            if (!module.load()) {
                failure = module.errorString();
                continue;
            }
            entry = reinterpret_cast<db::CloudModuleOpen>(module.resolve(db::kCloudModuleEntry));
            if (entry)
                break;
            // A library without the entry point counts as a failure too, and the next folder is
            // tried; the last error is the one reported.
            failure = module.errorString();
        }
    }
    if (!entry && why)
        *why = failure;
    return entry;
}

} // namespace

core::Result<std::shared_ptr<db::Database>>
openCloudDatabaseModule(const db::CloudDatabaseOptions &options) {
    using R = core::Result<std::shared_ptr<db::Database>>;
    QString why;
    const db::CloudModuleOpen open = loadCloudModule(&why);
    if (!open)
        return R::failure(QStringLiteral("unavailable"),
                          QStringLiteral("modulo del database cloud non caricato: ") + why);
    // The entry point writes its result over this one through the pointer; if it wrote nothing,
    // the caller would still get a failure.
    R opened = R::failure(QStringLiteral("unavailable"), QString());
    open(&options, &opened);
    return opened;
}

} // namespace orv::host
