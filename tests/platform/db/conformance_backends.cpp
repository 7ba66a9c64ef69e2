#include "conformance_backends.h"

#include "platform/db/embedded.h"

namespace orv::db::test {

const std::vector<ConformanceBackend> &conformanceBackends() {
    static const std::vector<ConformanceBackend> backends = {
        {"Embedded",
         [](const QString &scratchDir, QString *) -> std::shared_ptr<Database> {
             EmbeddedOptions options;
             options.strictIndexes = true; // as the cloud database: no composite index guessed
             auto db =
                 openEmbeddedDatabase(scratchDir + QStringLiteral("/conformance.sqlite"), options);
             if (!db) {
                 qWarning("%s", qPrintable(db.error().message));
                 return nullptr;
             }
             return db.value();
         }},
    };
    return backends;
}

} // namespace orv::db::test
