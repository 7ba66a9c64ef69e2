#pragma once

#include "platform/core/result.h"
#include "platform/db/cloud/proto_values.h"
#include "platform/db/database.h"

#include <google/firestore/v1/write.pb.h>

namespace orv::db::cloud {

// At most this many writes in one commit, as on the embedded backend.
inline constexpr int kMaxBatchWrites = 500;

// Adds the writes of a batch to `out`: data without transforms in the document,
// the field mask of merges and updates (a deleted field is in the mask but not
// in the document), transforms as field transforms, and "must exist" on
// updates. Bad data gives "invalid-argument" and adds nothing that counts (the
// caller drops `out`).
core::Status encodeWrites(const WriteBatch &batch, const DatabasePath &db,
                          google::protobuf::RepeatedPtrField<api::Write> *out);

} // namespace orv::db::cloud
