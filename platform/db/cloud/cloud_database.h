#pragma once

#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace orv::db {

struct CloudDatabaseOptions {
    QString projectId;
    QString databaseId = QStringLiteral("(default)");
    // "host:port" of the database's emulator (plain, on loopback); empty: the
    // cloud service at serviceAddress, over TLS.
    QString emulatorAddress;
    QString serviceAddress = QStringLiteral("firestore.googleapis.com:443");
    // Every read and write fails with "unavailable" when it has no answer by then.
    std::chrono::milliseconds deadline{10000};
    // The signed-in user's ID token, sent as the bearer token; forceRefresh
    // asks for a new one (the service refused the last one). No source, an
    // empty token or a failure: calls go without one.
    std::function<QCoro::Task<core::Result<QString>>(bool forceRefresh)> idToken;
};

// The cloud backend: the cloud document database over its gRPC API. Its live
// listeners share one Listen stream; while it is broken they keep their last
// snapshot and catch up once it is open again.
// Fails with "invalid-argument" without a project id.
core::Result<std::shared_ptr<Database>> openCloudDatabase(const CloudDatabaseOptions &options);

} // namespace orv::db
