#pragma once

#include "platform/db/path.h"
#include "platform/db/value.h"

#include <QList>

#include <memory>
#include <optional>

namespace orv::db {

class DocumentSnapshot;

enum class Op {
    Equal,            // ==
    NotEqual,         // !=
    Less,             // <
    LessOrEqual,      // <=
    Greater,          // >
    GreaterOrEqual,   // >=
    ArrayContains,    // array-contains
    ArrayContainsAny, // array-contains-any (value: array of at most 30)
    In,               // in (value: array of at most 30)
    NotIn,            // not-in (value: array of at most 10)
};

enum class Direction { Ascending, Descending };

QString opName(Op op); // "==", "array-contains", ...

struct Filter {
    FieldPath field;
    Op op = Op::Equal;
    Value value;
};

struct Ordering {
    FieldPath field;
    Direction direction = Direction::Ascending;
};

// Where a query starts: after (or at) the position given by values of the
// ordered fields, or by a document (its ordered fields and its id).
struct Cursor {
    QList<Value> values;
    std::shared_ptr<const DocumentSnapshot> document;
    bool inclusive = false; // startAt: true; startAfter: false
};

// An immutable query over one collection; every builder call returns a new query.
// A query built with a bad argument is kept but invalid: running it fails with
// "invalid-argument" and the message of error().
class Query {
public:
    Query() = default;
    explicit Query(CollectionReference collection);

    Query where(const FieldPath &field, Op op, const Value &value) const;
    Query orderBy(const FieldPath &field, Direction direction = Direction::Ascending) const;
    // n >= 1 caps the result; 0 or less means no cap.
    Query limit(int n) const;
    Query startAfter(const DocumentSnapshot &snapshot) const;
    Query startAfter(const QList<Value> &values) const;
    Query startAt(const DocumentSnapshot &snapshot) const;
    Query startAt(const QList<Value> &values) const;

    const CollectionReference &collection() const { return m_collection; }
    const QList<Filter> &filters() const { return m_filters; }
    const QList<Ordering> &orderings() const { return m_orderings; }
    std::optional<int> limitValue() const { return m_limit; }
    const std::optional<Cursor> &start() const { return m_start; }

    bool isValid() const { return m_error.isEmpty() && m_collection.isValid(); }
    QString error() const;

    // A readable form ("Query(users where age >= 18 order by age desc limit 5)").
    QString toString() const;

private:
    Query withError(const QString &message) const;

    CollectionReference m_collection;
    QList<Filter> m_filters;
    QList<Ordering> m_orderings;
    std::optional<int> m_limit;
    std::optional<Cursor> m_start;
    QString m_error;
};

} // namespace orv::db
