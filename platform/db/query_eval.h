#pragma once

// Evaluation of a query on decoded documents: the semantics every backend path
// (index scans, live listeners) checks its candidates with.

#include "platform/core/result.h"
#include "platform/db/query.h"

#include <optional>

namespace orv::db::eval {

// The value at a field path, or null when a segment is missing.
const Value *lookup(const Map &data, const FieldPath &path);

bool matchesFilter(const Filter &filter, const Map &data);

bool isInequality(Op op);
// Null and NaN inside the value list of in, not-in and array-contains-any (and as
// the operand of array-contains) equal no stored value: the server compares list
// values by equality, where they equal nothing. '== null' and '== NaN' find them.
bool equalsNothingInList(const Value &v);
bool isEquality(Op op); // ==, in, array-contains, array-contains-any

// A query with its effective orderings (inequality fields ordered implicitly)
// and its cursor resolved to values.
struct Normalized {
    Query query;
    QList<Ordering> orderings;
    bool idDescending = false; // the id breaks ties in the direction of the last ordering
    struct Start {
        QList<Value> values;
        std::optional<QString> documentId;
        bool inclusive = false;
    };
    std::optional<Start> start;
};

core::Result<Normalized> normalize(const Query &query);

// Filters, the presence of every ordered field, and the cursor.
bool matches(const Normalized &q, const Map &data, const QString &id);
// Negative when a sorts before b.
int compare(const Normalized &q, const Map &a, const QString &idA, const Map &b,
            const QString &idB);

} // namespace orv::db::eval
