#include "conformance_backends.h"

#include "platform/db/cloud/cloud_database.h"
#include "platform/db/embedded.h"
#include "tests/peers/firestore_emulator.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>

namespace orv::db::test {

namespace {

using orv::test::FirestoreEmulator;

QString &emulatorAddress() {
    static QString address;
    return address;
}

// The project each test folder's database was opened with.
QHash<QString, QString> &projectOfFolder() {
    static QHash<QString, QString> projects;
    return projects;
}

std::shared_ptr<Database> openProject(const QString &projectId, const QString &hostPort) {
    CloudDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorAddress = hostPort;
    // A fresh emulator's first commit can take longer than the default
    // deadline; with an unknown outcome no longer retried, it must be waited for.
    options.deadline = std::chrono::seconds(60);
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

// The cloud database's emulator, started on first use and stopped (by its
// process id) when the test process ends. Each database opened on it has a
// project of its own, so it starts empty.
std::shared_ptr<Database> openOnEmulator(const QString &scratchDir, QString *skipReason) {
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
    const QString projectId = QStringLiteral("demo-conformance-%1-%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(opened.fetchAndAddRelaxed(1));
    projectOfFolder().insert(scratchDir, projectId);
    emulatorAddress() = emulator->hostPort();
    return openProject(projectId, emulator->hostPort());
}

std::shared_ptr<Database> openEmbeddedIn(const QString &scratchDir) {
    EmbeddedOptions options;
    options.strictIndexes = true; // as the cloud database: no composite index guessed
    options.changePollInterval = std::chrono::milliseconds(20);
    auto db = openEmbeddedDatabase(scratchDir + QStringLiteral("/conformance.sqlite"), options);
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
         [](const QString &scratchDir, QString *) { return openEmbeddedIn(scratchDir); },
         [](const QString &scratchDir) { return openEmbeddedIn(scratchDir); }},
        {"Cloud",
         [](const QString &scratchDir, QString *skipReason) {
             return openOnEmulator(scratchDir, skipReason);
         },
         [](const QString &scratchDir) {
             return openProject(projectOfFolder().value(scratchDir), emulatorAddress());
         }},
    };
    return backends;
}

} // namespace orv::db::test
