#pragma once

#include "platform/core/result.h"
#include "platform/db/cloud/proto_values.h"
#include "platform/db/query.h"

#include <google/firestore/v1/document.pb.h>
#include <google/firestore/v1/query.pb.h>

#include <optional>
#include <string>
#include <vector>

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

// Where a page read in parts ends: a document as the server sent it, by its
// name and the values of the query's order fields, so that the next part
// starts after it without decoding it (a document the client cannot read
// ends a part as well as any other).
struct PageCursor {
    std::string name;
    std::vector<api::Value> values;
};

// The cursor after `document` for a query ordered by `fields`; nothing when
// the document lacks one of them.
std::optional<PageCursor> pageCursorAfter(const api::Document &document,
                                          const QList<FieldPath> &fields);

// Makes the encoded query start after the cursor, in place of its own start;
// `idDescending`: the direction the document names break ties in.
void startAfter(EncodedQuery &encoded, const PageCursor &cursor, bool idDescending);

} // namespace orv::db::cloud
