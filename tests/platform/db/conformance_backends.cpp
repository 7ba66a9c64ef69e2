#include "conformance_backends.h"

#include "platform/db/cloud/cloud_database.h"
#include "platform/db/embedded.h"
#include "tests/peers/firestore_emulator.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace orv::db::test {

namespace {

using orv::test::FirestoreEmulator;

// The cloud database's emulator, started on first use and stopped (by its
// process id) when the test process ends. Each database opened on it has a
// project of its own, so it starts empty.
std::shared_ptr<Database> openOnEmulator(QString *skipReason) {
    if (FirestoreEmulator::skipRequested()) {
        *skipReason = QStringLiteral("ORVANTO_SKIP_CLOUD_PEERS=1");
        return nullptr;
    }
    static const std::unique_ptr<FirestoreEmulator> emulator =
        FirestoreEmulator::start({}, std::chrono::seconds(90));
    if (!emulator) {
        qWarning("%s", qPrintable(FirestoreEmulator::lastError()));
        return nullptr;
    }
    static QAtomicInt opened;
    CloudDatabaseOptions options;
    options.projectId = QStringLiteral("demo-conformance-%1-%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(opened.fetchAndAddRelaxed(1));
    options.emulatorAddress = emulator->hostPort();
    options.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    auto db = openCloudDatabase(options);
    if (!db) {
        qWarning("%s", qPrintable(db.error().message));
        return nullptr;
    }
    return db.value();
}

} // namespace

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
        {"Cloud", [](const QString &, QString *skipReason) { return openOnEmulator(skipReason); },
         false},
    };
    return backends;
}

} // namespace orv::db::test
