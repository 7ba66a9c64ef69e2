#pragma once

#include "platform/core/result.h"
#include "platform/db/cloud/proto_values.h"
#include "platform/db/query.h"

#include <google/firestore/v1/query.pb.h>

#include <string>

namespace orv::db::cloud {

// A query as the API runs it: the parent of its collection and the structured
// query. Orderings are sent in full (the implicit ones of inequality filters
// too), so that a cursor from a document lines up with them.
struct EncodedQuery {
    std::string parent;
    api::StructuredQuery query;
};

// "invalid-argument" for a query built with a bad argument or a value the API
// cannot take.
core::Result<EncodedQuery> encodeQuery(const Query &query, const DatabasePath &db);

} // namespace orv::db::cloud
