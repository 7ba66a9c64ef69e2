/*
 * Encodes a Query as the structured query of the gRPC API and builds the cursors that split it
 * into pages. encodeQuery works from the normalized query, so orderings and start position follow
 * the rules of eval::normalize. For paging, pageCursorAfter takes the order values and the name
 * from the last raw document, and startAfter writes them into a freshly encoded query. Cursor
 * values pair with order_by entries by position, so the functions must agree on the fields and on
 * the name coming last.
 */
#include "platform/db/cloud/proto_query.h"

#include "platform/db/database.h"
#include "platform/db/query_eval.h"

#include <cmath>

namespace orv::db::cloud {

namespace {

using FieldFilter = api::StructuredQuery::FieldFilter;
using UnaryFilter = api::StructuredQuery::UnaryFilter;

core::Error invalid(const QString &message) {
    return core::Error{QString::fromLatin1(code::InvalidArgument), message};
}

FieldFilter::Operator fieldOperator(Op op) {
    switch (op) {
    case Op::Equal:
        return FieldFilter::EQUAL;
    case Op::NotEqual:
        return FieldFilter::NOT_EQUAL;
    case Op::Less:
        return FieldFilter::LESS_THAN;
    case Op::LessOrEqual:
        return FieldFilter::LESS_THAN_OR_EQUAL;
    case Op::Greater:
        return FieldFilter::GREATER_THAN;
    case Op::GreaterOrEqual:
        return FieldFilter::GREATER_THAN_OR_EQUAL;
    case Op::ArrayContains:
        return FieldFilter::ARRAY_CONTAINS;
    case Op::ArrayContainsAny:
        return FieldFilter::ARRAY_CONTAINS_ANY;
    case Op::In:
        return FieldFilter::IN;
    case Op::NotIn:
        return FieldFilter::NOT_IN;
    }
    return FieldFilter::OPERATOR_UNSPECIFIED;
}

bool isNaN(const Value &v) {
    return v.kind() == Value::Kind::Double && std::isnan(v.toDouble());
}

// `== null`, `!= null`, `== NaN` and `!= NaN` are unary filters in the API.
std::optional<UnaryFilter::Operator> unaryOperator(const Filter &f) {
    if (f.op != Op::Equal && f.op != Op::NotEqual)
        return std::nullopt;
    const bool equal = f.op == Op::Equal;
    if (f.value.isNull())
        return equal ? UnaryFilter::IS_NULL : UnaryFilter::IS_NOT_NULL;
    if (isNaN(f.value))
        return equal ? UnaryFilter::IS_NAN : UnaryFilter::IS_NOT_NAN;
    return std::nullopt;
}

// Writes straight into the caller's message and may leave it half filled when it returns false;
// encodeQuery then drops the whole query and returns the error.
bool encodeFilter(const Filter &f, const DatabasePath &db, api::StructuredQuery::Filter *out,
                  QString *error) {
    const std::string field = utf8(f.field.toString());
    if (const auto unary = unaryOperator(f)) {
        UnaryFilter *u = out->mutable_unary_filter();
        u->set_op(*unary);
        u->mutable_field()->set_field_path(field);
        return true;
    }
    FieldFilter *ff = out->mutable_field_filter();
    ff->set_op(fieldOperator(f.op));
    ff->mutable_field()->set_field_path(field);
    if (f.op != Op::In && f.op != Op::NotIn)
        return toProto(f.value, db, ff->mutable_value(), error);
    // The list of `in` and `not-in` holds values to compare whole, arrays too.
    api::ArrayValue *list = ff->mutable_value()->mutable_array_value();
    // Each element is converted on its own, which lets an element be an array itself. Passing the
    // outer list to toProto as one value would put it through the rules for stored arrays.
    for (const Value &e : f.value.toArray()) {
        if (!toProto(e, db, list->add_values(), error))
            return false;
    }
    return true;
}

api::StructuredQuery::Direction direction(Direction d) {
    return d == Direction::Descending ? api::StructuredQuery::DESCENDING
                                      : api::StructuredQuery::ASCENDING;
}

} // namespace

core::Result<EncodedQuery> encodeQuery(const Query &query, const DatabasePath &db) {
    auto normalized = eval::normalize(query);
    if (!normalized)
        return normalized.error();
    const eval::Normalized &n = normalized.value();
    const CollectionReference &collection = query.collection();

    EncodedQuery out;
    const QStringList &segments = collection.segments();
    // The parent is the path without its last segment, and the collection id is that segment. For
    // users/u1/posts the parent is the name of users/u1 and the id is posts; for a top-level
    // collection the path given to name() is empty.
    out.parent = db.name(segments.mid(0, segments.size() - 1).join(QLatin1Char('/')));
    api::StructuredQuery &q = out.query;
    q.add_from()->set_collection_id(utf8(collection.id()));

    QString error;
    const QList<Filter> &filters = query.filters();
    // A single filter is written directly; only two or more are wrapped in an AND. Without
    // filters, where stays unset.
    if (filters.size() == 1) {
        if (!encodeFilter(filters.first(), db, q.mutable_where(), &error))
            return invalid(error);
    } else if (filters.size() > 1) {
        auto *composite = q.mutable_where()->mutable_composite_filter();
        composite->set_op(api::StructuredQuery::CompositeFilter::AND);
        for (const Filter &f : filters) {
            if (!encodeFilter(f, db, composite->add_filters(), &error))
                return invalid(error);
        }
    }

    // Must run before the cursor is written: its values refer to these entries by position.
    for (const Ordering &o : n.orderings) {
        auto *order = q.add_order_by();
        order->mutable_field()->set_field_path(utf8(o.field.toString()));
        order->set_direction(direction(o.direction));
    }

    if (n.start) {
        api::Cursor *cursor = q.mutable_start_at();
        for (const Value &v : n.start->values) {
            if (!toProto(v, db, cursor->add_values(), &error))
                return invalid(error);
        }
        // With an order on age and a start document b of age 30, the cursor holds 30 and then the
        // name of b. Other documents of age 30 are thus placed before or after it by name instead
        // of being taken or skipped as a group.
        if (n.start->documentId) {
            // A document cursor also gives its position among equal values: its name.
            auto *order = q.add_order_by();
            order->mutable_field()->set_field_path("__name__");
            order->set_direction(n.idDescending ? api::StructuredQuery::DESCENDING
                                                : api::StructuredQuery::ASCENDING);
            cursor->add_values()->set_reference_value(
                db.name(collection.path() + QLatin1Char('/') + *n.start->documentId));
        }
        // A cursor set before its values includes the documents that match them. Starting at 5
        // inclusively sends before = true and keeps the fives; exclusively, the result begins
        // after them.
        cursor->set_before(n.start->inclusive);
    }

    if (const auto limit = query.limitValue())
        q.mutable_limit()->set_value(*limit);
    return out;
}

// Works on the raw values, so it succeeds for a document that decode cannot read. It returns
// nothing if the document lacks one of the order fields, since a cursor with a gap would pair the
// later values with the wrong fields.
std::optional<PageCursor> pageCursorAfter(const api::Document &document,
                                          const QList<FieldPath> &fields) {
    PageCursor cursor;
    cursor.name = document.name();
    for (const FieldPath &field : fields) {
        const google::protobuf::Map<std::string, api::Value> *level = &document.fields();
        const api::Value *value = nullptr;
        for (const QString &segment : field.segments()) {
            if (!level)
                return std::nullopt;
            const auto it = level->find(utf8(segment));
            if (it == level->end())
                return std::nullopt;
            value = &it->second;
            // Steps down one map per segment. For a.b, the first step finds a and enters its map,
            // the second finds b there. If a is not a map, level becomes null and the next segment
            // ends the search.
            level = value->has_map_value() ? &value->map_value().fields() : nullptr;
        }
        if (!value)
            return std::nullopt;
        cursor.values.push_back(*value);
    }
    return cursor;
}

void startAfter(EncodedQuery &encoded, const PageCursor &cursor, bool idDescending) {
    api::StructuredQuery &q = encoded.query;
    // encodeQuery has already added the name order if the query starts at a document. Adding it
    // twice would leave one more order entry than the cursor has values, so it is added only when
    // it is not last yet.
    const bool byName = q.order_by_size() > 0 &&
                        q.order_by(q.order_by_size() - 1).field().field_path() == "__name__";
    if (!byName) {
        auto *order = q.add_order_by();
        order->mutable_field()->set_field_path("__name__");
        order->set_direction(idDescending ? api::StructuredQuery::DESCENDING
                                          : api::StructuredQuery::ASCENDING);
    }
    api::Cursor *start = q.mutable_start_at();
    // Drops the query's own start values; the page cursor lies further on and takes their place.
    start->Clear();
    for (const api::Value &value : cursor.values)
        *start->add_values() = value;
    start->add_values()->set_reference_value(cursor.name);
    // The document named by the cursor was already read, so the page starts just after it.
    start->set_before(false);
}

} // namespace orv::db::cloud
