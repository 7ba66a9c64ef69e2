/*
 * Measures commit requests by building them, with encodeWrites for the writes, and asking protobuf
 * for their encoded size. A caller can count the overhead once and add the size of each set.
 */
#include "platform/db/cloud/request_size.h"

#include "platform/db/cloud/proto_writes.h"

#include <google/firestore/v1/firestore.pb.h>

namespace orv::db {

core::Result<qint64> cloudSetSize(const QString &projectId, const DocumentReference &reference,
                                  const Map &fields, const QString &databaseId) {
    const cloud::DatabasePath path(projectId, databaseId);
    WriteBatch batch;
    batch.set(reference, fields);
    if (!batch.error().isEmpty())
        return core::Error{QString::fromLatin1(code::InvalidArgument), batch.error()};
    // The database name is left unset because cloudCommitOverhead counts it; set here, it would be
    // counted again for each write.
    google::firestore::v1::CommitRequest request;
    if (const core::Status encoded = cloud::encodeWrites(batch, path, request.mutable_writes());
        !encoded)
        return encoded.error();
    // A request holding this one write only: the write with its tag and length.
    return qint64(request.ByteSizeLong());
}

qint64 cloudCommitOverhead(const QString &projectId, const QString &databaseId) {
    google::firestore::v1::CommitRequest request;
    request.set_database(cloud::DatabasePath(projectId, databaseId).database());
    return qint64(request.ByteSizeLong());
}

} // namespace orv::db
