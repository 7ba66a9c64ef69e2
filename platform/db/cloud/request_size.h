#pragma once

// How large writes are on the wire of the cloud database's API, for callers
// that cut their writes into commits.

#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QString>

#include <algorithm>

namespace orv::db {

// The largest request the cloud database takes: the service's 10 MiB, or
// the 4 MiB of its emulator (gRPC's default), whichever is smaller.
inline constexpr qint64 kCloudServiceRequestBytes = qint64(10) * 1024 * 1024;
inline constexpr qint64 kCloudEmulatorRequestBytes = qint64(4) * 1024 * 1024;
inline constexpr qint64 kCloudRequestBytes =
    std::min(kCloudServiceRequestBytes, kCloudEmulatorRequestBytes);

// What setting `fields` at `reference` adds to a commit request of the
// project's database, encoded as it is sent (with the write's own tag and
// length): small values weigh several times their stored size. Bad data gives
// "invalid-argument" with the reason.
core::Result<qint64> cloudSetSize(const QString &projectId, const DocumentReference &reference,
                                  const Map &fields,
                                  const QString &databaseId = QStringLiteral("(default)"));

// What a commit request of the project's database carries besides its writes.
qint64 cloudCommitOverhead(const QString &projectId,
                           const QString &databaseId = QStringLiteral("(default)"));

} // namespace orv::db
