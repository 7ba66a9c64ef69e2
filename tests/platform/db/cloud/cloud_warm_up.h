#pragma once

// For test programs that link the cloud database client.

#include "platform/db/cloud/cloud_database.h"
#include "tests/support/run_task.h"

#include <QDebug>

#include <chrono>

namespace orv::test {

// A fresh or restarted emulator answers its first write through the client
// only after seconds of start-up work (more under the sanitizers and a busy
// machine): one write here, with a generous deadline, pays for it, so that no
// test's first call meets its own deadline (an unknown outcome is not retried).
inline void warmUpCloudDatabase(const QString &hostPort) {
    db::CloudDatabaseOptions options;
    options.projectId = QStringLiteral("demo-warmup");
    options.emulatorAddress = hostPort;
    options.deadline = std::chrono::seconds(120);
    options.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    const auto database = db::openCloudDatabase(options);
    if (!database.ok())
        return;
    const core::Status written = run((*database)->set(db::Database::doc(QStringLiteral("warmup/a")),
                                                      {{QStringLiteral("n"), 1}}));
    if (!written.ok())
        qWarning().noquote() << "cloud emulator warm-up:" << written.error().message;
}

} // namespace orv::test
