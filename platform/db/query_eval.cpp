/*
 * Decides which documents a query selects and how they sort. normalize() runs first: it refuses
 * invalid queries, completes the orderings and turns the cursor into plain values. matches() and
 * compare() then work on that result, and both apply the same orderings, direction flips and id
 * tie-break, so the place where a cursor cuts agrees with the sort order. The query's limit is not
 * applied here.
 */
#include "platform/db/query_eval.h"

#include "platform/db/database.h"
#include "platform/db/snapshot.h"

#include <cmath>

namespace orv::db::eval {

namespace {

// Numbers of different kinds compare with each other; other values only with their own kind.
bool sameRank(const Value &a, const Value &b) {
    if (a.isNumber() && b.isNumber())
        return true;
    return a.kind() == b.kind();
}

bool isNaN(const Value &v) {
    return v.kind() == Value::Kind::Double && std::isnan(v.toDouble());
}

// Whether a list holds a value equal to v, comparing as the server compares list
// values: null and NaN equal nothing there.
bool listHolds(const Array &list, const Value &v) {
    if (equalsNothingInList(v))
        return false;
    for (const Value &e : list) {
        if (equivalent(e, v))
            return true;
    }
    return false;
}

int sign(std::strong_ordering o) {
    // Turns the ordering into an int so that callers can negate it for a descending field.
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

} // namespace

// The result points into data and lasts only as long as that map is left unchanged. A stored null
// gives a pointer to a null value, unlike a missing field. For {a: 5}, the path a.b gives nullptr,
// since 5 is not a map.
const Value *lookup(const Map &data, const FieldPath &path) {
    const Map *map = &data;
    const QStringList &segments = path.segments();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        auto it = map->constFind(segments[i]);
        if (it == map->cend())
            return nullptr;
        if (i + 1 == segments.size())
            return &*it;
        if (it->kind() != Value::Kind::Map)
            return nullptr;
        map = &it->toMap();
    }
    return nullptr;
}

bool isInequality(Op op) {
    return op == Op::Less || op == Op::LessOrEqual || op == Op::Greater ||
           op == Op::GreaterOrEqual || op == Op::NotEqual || op == Op::NotIn;
}

bool equalsNothingInList(const Value &v) {
    return v.isNull() || isNaN(v);
}

bool isEquality(Op op) {
    return !isInequality(op);
}

bool matchesFilter(const Filter &filter, const Map &data) {
    const Value *v = lookup(data, filter.field);
    // A missing field fails each operator, '!=' and 'not-in' included.
    if (!v)
        return false;
    const Value &target = filter.value;
    switch (filter.op) {
    case Op::Equal:
        return equivalent(*v, target);
    case Op::NotEqual:
        // A null field matches no '!=' (as a missing one); '!= null' finds every other value.
        return !v->isNull() && !equivalent(*v, target);
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual: {
        // A range stays within one type: "age > 5" does not find a text. NaN on either side
        // matches nothing, so it has to be ruled out before compareValues gives it a place in the
        // order.
        if (!sameRank(*v, target) || isNaN(*v) || isNaN(target))
            return false;
        const auto c = compareValues(*v, target);
        switch (filter.op) {
        case Op::Less:
            return c < 0;
        case Op::LessOrEqual:
            return c <= 0;
        case Op::Greater:
            return c > 0;
        default:
            return c >= 0;
        }
    }
    case Op::ArrayContains:
        return v->kind() == Value::Kind::Array && listHolds(v->toArray(), target);
    case Op::ArrayContainsAny:
        if (v->kind() != Value::Kind::Array)
            return false;
        for (const Value &e : target.toArray()) {
            if (listHolds(v->toArray(), e))
                return true;
        }
        return false;
    case Op::In:
        // The roles are swapped against array-contains: the list comes from the filter and the
        // single value from the document.
        return listHolds(target.toArray(), *v);
    case Op::NotIn:
        for (const Value &e : target.toArray()) {
            if (e.isNull())
                return false; // the server answers nothing for a list holding null
        }
        // listHolds finds NaN in no list, so a NaN field passes 'not-in' even when the list holds
        // NaN.
        return !v->isNull() && !listHolds(target.toArray(), *v);
    }
    return false;
}

core::Result<Normalized> normalize(const Query &query) {
    if (!query.isValid())
        return core::Error{QString::fromLatin1(code::InvalidArgument), query.error()};
    Normalized n;
    n.query = query;
    n.orderings = query.orderings();
    // Inequality fields not ordered explicitly are ordered after the explicit
    // orderings, in the direction of the last one.
    QList<FieldPath> inequalityFields;
    for (const Filter &f : query.filters()) {
        // Two bounds on one field, such as age >= 18 and age < 65, must add one ordering, not two.
        if (isInequality(f.op) && !inequalityFields.contains(f.field))
            inequalityFields.append(f.field);
    }
    // Sorting makes the implicit orderings independent of the order in which the filters were
    // added.
    std::sort(inequalityFields.begin(), inequalityFields.end());
    const Direction implicitDirection =
        n.orderings.isEmpty() ? Direction::Ascending : n.orderings.last().direction;
    // With a > 1, b < 5 and an explicit order by b descending, b is found and skipped, a is
    // appended descending, and the id then descends too.
    for (const FieldPath &field : inequalityFields) {
        bool ordered = false;
        for (const Ordering &o : n.orderings)
            ordered = ordered || o.field == field;
        if (!ordered)
            n.orderings.append(Ordering{field, implicitDirection});
    }
    n.idDescending =
        !n.orderings.isEmpty() && n.orderings.last().direction == Direction::Descending;

    if (const auto &cursor = query.start()) {
        Normalized::Start start;
        start.inclusive = cursor->inclusive;
        if (cursor->document) {
            // Implicit orderings count as well, so a cursor document needs a value for each of
            // them; this loop must come after they are added.
            for (const Ordering &o : n.orderings) {
                const auto value = cursor->document->get(o.field);
                if (!value)
                    return core::Error{
                        QString::fromLatin1(code::InvalidArgument),
                        QStringLiteral("Il documento del cursore non ha il campo ordinato \"%1\"")
                            .arg(o.field.toString())};
                start.values.append(*value);
            }
            start.documentId = cursor->document->id();
        } else {
            // Fewer values than orderings are fine and fix only the leading fields. More would
            // make matches() read past the end of q.orderings.
            if (cursor->values.size() > n.orderings.size())
                return core::Error{QString::fromLatin1(code::InvalidArgument),
                                   QStringLiteral("Il cursore ha più valori dei campi ordinati")};
            start.values = cursor->values;
        }
        n.start = start;
    }
    return n;
}

bool matches(const Normalized &q, const Map &data, const QString &id) {
    for (const Filter &f : q.query.filters()) {
        if (!matchesFilter(f, data))
            return false;
    }
    // Besides leaving out documents that lack an ordered field, this makes it valid to dereference
    // lookup() in the cursor loop below.
    for (const Ordering &o : q.orderings) {
        if (!lookup(data, o.field))
            return false;
    }
    if (!q.start)
        return true;
    const auto &start = *q.start;
    // The first differing field decides. Ordered by age descending after 30, age 25 compares as
    // -1, is flipped to 1 and passes; 35 fails; 30 is a tie and goes on to the checks below.
    for (qsizetype i = 0; i < start.values.size(); ++i) {
        const Ordering &o = q.orderings[i];
        int c = sign(compareValues(*lookup(data, o.field), start.values[i]));
        if (o.direction == Direction::Descending)
            c = -c;
        if (c != 0)
            return c > 0;
    }
    if (start.documentId) {
        int c = sign(compareStrings(id, *start.documentId));
        if (q.idDescending)
            c = -c;
        if (c != 0)
            return c > 0;
    }
    // Reached when the document ties with the whole cursor: startAt keeps it, startAfter drops it.
    return start.inclusive;
}

int compare(const Normalized &q, const Map &a, const QString &idA, const Map &b,
            const QString &idB) {
    for (const Ordering &o : q.orderings) {
        const Value *va = lookup(a, o.field);
        const Value *vb = lookup(b, o.field);
        int c;
        if (!va || !vb)
            c = va ? 1 : (vb ? -1 : 0);
        else
            c = sign(compareValues(*va, *vb));
        if (o.direction == Direction::Descending)
            c = -c;
        if (c != 0)
            return c;
    }
    // The id settles ties, so documents with equal ordered fields still get a fixed order.
    const int c = sign(compareStrings(idA, idB));
    return q.idDescending ? -c : c;
}

} // namespace orv::db::eval
