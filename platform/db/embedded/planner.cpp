// Query planning: which index ranges hold a query's candidates, whether a
// composite index is needed (and declared), walking or intersecting the ranges,
// fetching and checking candidates, and counting from the indexes alone.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"
#include "platform/db/embedded/keys.h"

#include <algorithm>
#include <cmath>

namespace orv::db {

using namespace embedded;

namespace {

// Ceiling on the counting done per filter. An estimate equal to it means at least 50,000 index
// entries, not exactly that many, and run treats such a filter as too costly to load when the set
// in hand is smaller.
constexpr qint64 kEstimateCap = 50'000;

// Limits for one key component. An unset lo or hi leaves that side open only as far as the edge of
// the kind, so kind has to be set before componentRange reads it.
struct Bounds {
    std::optional<Value> lo;
    bool loInclusive = true;
    std::optional<Value> hi;
    bool hiInclusive = true;
    std::optional<Value> kind; // a value of the kind the range stays in
};

// Range filters on one field, narrowed within the kind of the first one.
std::optional<Bounds> rangeBounds(const eval::Normalized &q, const FieldPath &field) {
    // Stays empty when the field has no range filter, which compositeRanges takes as a sign to use
    // the whole prefix instead.
    std::optional<Bounds> b;
    for (const Filter &f : q.query.filters()) {
        if (!(f.field == field))
            continue;
        const bool lower = f.op == Op::Greater || f.op == Op::GreaterOrEqual;
        const bool upper = f.op == Op::Less || f.op == Op::LessOrEqual;
        if (!lower && !upper)
            continue;
        if (!b) {
            b = Bounds{};
            // The first range filter fixes the kind. Later ones can only tighten the range inside
            // it, because values are compared only after this kind check has passed.
            b->kind = f.value;
        } else if (codec::kindRange(*b->kind).low != codec::kindRange(f.value).low) {
            continue; // no document matches both; the filters say so after reading
        }
        const bool inclusive = f.op == Op::GreaterOrEqual || f.op == Op::LessOrEqual;
        if (lower) {
            // Keeps the tightest lower bound. With > 3 and >= 5 the result is 5, inclusive. On
            // equal values the exclusive bound wins, so >= 3 and > 3 give 3, exclusive, in
            // whichever order they come.
            if (!b->lo || compareValues(f.value, *b->lo) > 0 ||
                (compareValues(f.value, *b->lo) == 0 && !inclusive)) {
                b->lo = f.value;
                b->loInclusive = inclusive;
            }
        } else {
            // The mirror of the lower bound: the smaller value wins, and a tie goes to the
            // exclusive operator, so <= 9 and < 9 give 9, exclusive.
            if (!b->hi || compareValues(f.value, *b->hi) < 0 ||
                (compareValues(f.value, *b->hi) == 0 && !inclusive)) {
                b->hi = f.value;
                b->hiInclusive = inclusive;
            }
        }
    }
    return b;
}

QByteArray encoded(const Value &v) {
    QByteArray k;
    codec::appendKey(k, v);
    return k;
}

// The key range of a component after `prefix`, for the bounds, ascending or
// descending (inverted) components.
KeyRange componentRange(const QByteArray &prefix, const Bounds &b, bool descending) {
    // Ranges are half open, lo included and hi excluded. More bytes follow the value in a key, so
    // an exclusive lower bound or an inclusive upper one goes through successor, which steps past
    // every key that begins with the encoded value. A missing bound falls back to the kind's first
    // byte, low to high + 1.
    const auto kr = codec::kindRange(*b.kind);
    KeyRange r;
    if (!descending) {
        r.lo = b.lo ? (b.loInclusive ? prefix + encoded(*b.lo)
                                     : codec::successor(prefix + encoded(*b.lo)))
                    : prefix + QByteArray(1, char(kr.low));
        r.hi = b.hi ? (b.hiInclusive ? codec::successor(prefix + encoded(*b.hi))
                                     : prefix + encoded(*b.hi))
                    : prefix + QByteArray(1, char(kr.high + 1));
    } else {
        // Inverts the value bytes alone, before they are joined to the prefix, which must stay as
        // stored.
        auto inv = [](QByteArray k) {
            codec::invert(k, 0);
            return k;
        };
        // Inverted bytes sort backwards, so the upper bound gives the start of the range and the
        // lower bound its end. The edges of the kind swap too: if its bytes ran from 0x20 to 0x22,
        // the ascending range would be 0x20 up to 0x23, and the descending one 0xDD up to 0xE0,
        // ends excluded.
        r.lo = b.hi ? (b.hiInclusive ? prefix + inv(encoded(*b.hi))
                                     : codec::successor(prefix + inv(encoded(*b.hi))))
                    : prefix + QByteArray(1, char(~kr.high));
        r.hi = b.lo ? (b.loInclusive ? codec::successor(prefix + inv(encoded(*b.lo)))
                                     : prefix + inv(encoded(*b.lo)))
                    : prefix + QByteArray(1, char(static_cast<unsigned char>(~kr.low) + 1));
    }
    return r;
}

// All keys that begin with the prefix. The upper end is the first key past them, so it fits the
// same k >= lo and k < hi test as the other ranges.
KeyRange prefixRange(const QByteArray &prefix) {
    return KeyRange{prefix, codec::successor(prefix)};
}

// Both lists must be in ascending order, as rowIds returns them. The result is ascending as well,
// so it can be intersected again.
std::vector<qint64> intersect(const std::vector<qint64> &a, const std::vector<qint64> &b) {
    std::vector<qint64> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Fields with an equality-like filter, and the ordered fields (inequality
// fields included) that are not among them.
void queryShape(const eval::Normalized &q, QList<FieldPath> &equalities, QList<Ordering> &orders) {
    // Kept apart from equalities because only Equal makes an ordering pointless: all matches then
    // hold the same value there. Under any other equality-like operator matches may still differ
    // in the field, so it can end up in both lists.
    QList<FieldPath> equal;
    for (const Filter &f : q.query.filters()) {
        if (eval::isEquality(f.op) && !equalities.contains(f.field))
            equalities.append(f.field);
        if (f.op == Op::Equal)
            equal.append(f.field);
    }
    for (const Ordering &o : q.orderings) {
        if (!equal.contains(o.field))
            orders.append(o);
    }
}

// Filters without an ordering can be met by intersecting single-field ranges, and one ordering
// without equalities by one field's index. A composite is asked for beyond that: a == 1 ordered by
// b needs one, while a == 1 ordered by a does not, as queryShape drops that ordering.
bool needsComposite(const eval::Normalized &q) {
    QList<FieldPath> equalities;
    QList<Ordering> orders;
    queryShape(q, equalities, orders);
    if (orders.isEmpty())
        return false;
    return !equalities.isEmpty() || orders.size() > 1;
}

// An index fits when its fields are the equality fields, in whatever order, followed by the
// ordered fields in exactly the query's order. compositeRanges depends on this layout: it fills
// the leading fields with values and leaves the rest to the key order.
bool indexServes(const IndexDefinition &def, const eval::Normalized &q) {
    if (def.collectionGroup != q.query.collection().id() || def.collectionGroupScope)
        return false;
    QList<FieldPath> equalities;
    QList<Ordering> orders;
    queryShape(q, equalities, orders);
    // Keeps the indexing into def.fields below within range, and refuses an index with extra
    // fields, whose keys would not be in the order the query wants.
    if (def.fields.size() != equalities.size() + orders.size())
        return false;
    for (qsizetype i = 0; i < equalities.size(); ++i) {
        const auto &f = def.fields[i];
        if (!equalities.contains(f.path))
            return false;
        bool containsFilter = false;
        for (const Filter &filter : q.query.filters()) {
            if (filter.field == f.path &&
                (filter.op == Op::ArrayContains || filter.op == Op::ArrayContainsAny))
                containsFilter = true;
        }
        // Contains has to agree in both directions, since such a component holds array elements
        // and not the whole value. Ascending and Descending are both accepted for an equality
        // field, because compositeRanges inverts the value when the mode asks for it.
        if (containsFilter != (f.mode == IndexDefinition::Field::Mode::Contains))
            return false;
    }
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const auto &f = def.fields[equalities.size() + i];
        if (!(f.path == orders[i].field))
            return false;
        // The direction must match exactly. An index with all directions flipped is refused,
        // because run walks composite ranges forwards only.
        const auto want = orders[i].direction == Direction::Descending
                              ? IndexDefinition::Field::Mode::Descending
                              : IndexDefinition::Field::Mode::Ascending;
        if (f.mode != want)
            return false;
    }
    return def.idDescending == q.idDescending;
}

// Names the fields in the layout indexServes accepts, equalities first. An array-contains on tags
// ordered by date descending gives "tags CONTAINS, date DESCENDING". Equality fields are shown as
// ASCENDING, though either direction would serve.
QString missingIndexMessage(const eval::Normalized &q) {
    QList<FieldPath> equalities;
    QList<Ordering> orders;
    queryShape(q, equalities, orders);
    QStringList parts;
    for (const FieldPath &f : equalities) {
        bool contains = false;
        for (const Filter &filter : q.query.filters())
            contains = contains || (filter.field == f && (filter.op == Op::ArrayContains ||
                                                          filter.op == Op::ArrayContainsAny));
        parts << f.toString() +
                     (contains ? QStringLiteral(" CONTAINS") : QStringLiteral(" ASCENDING"));
    }
    for (const Ordering &o : orders)
        parts << o.field.toString() + (o.direction == Direction::Descending
                                           ? QStringLiteral(" DESCENDING")
                                           : QStringLiteral(" ASCENDING"));
    // Both values go to a single arg call, which replaces them in one pass, so a percent sign in a
    // collection or field name is not taken for a placeholder.
    return QStringLiteral("La query richiede un indice composto: collectionGroup \"%1\", campi %2")
        .arg(q.query.collection().id(), parts.join(QStringLiteral(", ")));
}

// The fields whose index entries run and count need before reading. A field that is both filtered
// and ordered appears more than once.
QList<FieldPath> queriedFields(const eval::Normalized &q) {
    QList<FieldPath> out;
    for (const Filter &f : q.query.filters())
        out.append(f.field);
    for (const Ordering &o : q.orderings)
        out.append(o.field);
    return out;
}

} // namespace

// The single-field index ranges holding exactly the documents that pass one
// filter. Nothing when no stored document has the field.
QList<KeyRange> EmbeddedDatabase::Impl::filterRanges(qint64 coll, const Filter &f) {
    const qint64 fid = fieldId(f.field.segments(), false);
    if (fid < 0)
        return {};
    const QByteArray field = keyHeader(coll, KeyField, fid);
    const QByteArray contains = keyHeader(coll, KeyContains, fid);
    QList<KeyRange> out;
    switch (f.op) {
    case Op::Equal:
        // The value is used as it is, without the equalsNothingInList test made for the list and
        // array operators. compositeRanges draws the same line, so the two paths agree.
        out.append(prefixRange(field + encoded(f.value)));
        break;
    case Op::In:
        for (const Value &v : f.value.toArray()) {
            // Skipped values add no range. If that leaves the list empty, no document passes the
            // filter, and run and count both return an empty result.
            if (!eval::equalsNothingInList(v))
                out.append(prefixRange(field + encoded(v)));
        }
        break;
    case Op::ArrayContains:
        if (!eval::equalsNothingInList(f.value))
            out.append(prefixRange(contains + encoded(f.value)));
        break;
    case Op::ArrayContainsAny:
        for (const Value &v : f.value.toArray()) {
            if (!eval::equalsNothingInList(v))
                out.append(prefixRange(contains + encoded(v)));
        }
        break;
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual: {
        // No value is above or below NaN, so the filter has no range at all.
        if (f.value.kind() == Value::Kind::Double && std::isnan(f.value.toDouble()))
            return {};
        Bounds b;
        b.kind = f.value;
        if (f.op == Op::Greater || f.op == Op::GreaterOrEqual) {
            b.lo = f.value;
            b.loInclusive = f.op == Op::GreaterOrEqual;
        } else {
            b.hi = f.value;
            b.hiInclusive = f.op == Op::LessOrEqual;
        }
        out.append(componentRange(field, b, false));
        break;
    }
    case Op::NotEqual:
    case Op::NotIn: {
        // Null never passes; NaN in a not-in list excludes nothing.
        QList<QByteArray> cuts{field + encoded(Value())};
        if (f.op == Op::NotEqual) {
            cuts.append(field + encoded(f.value));
        } else {
            for (const Value &v : f.value.toArray()) {
                // A null in the list makes the whole filter match nothing, not just lose one
                // value.
                if (v.isNull())
                    return {};
                if (!eval::equalsNothingInList(v))
                    cuts.append(field + encoded(v));
            }
        }
        // The loop below moves from left to right only, so the cuts must be in key order.
        std::sort(cuts.begin(), cuts.end());
        QByteArray from = field;
        for (const QByteArray &cut : cuts) {
            if (from < cut)
                out.append(KeyRange{from, cut});
            // Taking the larger one keeps the position from moving back. With 5 listed twice, the
            // second cut lies before from, adds no range and leaves from where it was.
            from = std::max(from, codec::successor(cut));
        }
        out.append(KeyRange{from, codec::successor(field)});
        break;
    }
    }
    return out;
}

qint64 EmbeddedDatabase::Impl::estimate(const QList<KeyRange> &ranges, qint64 cap) {
    qint64 total = 0;
    for (const KeyRange &r : ranges) {
        Statement s =
            conn.prepare("SELECT count(*) FROM (SELECT 1 FROM ix WHERE k >= ? AND k < ? LIMIT ?)");
        s.bind(1, r.lo);
        s.bind(2, r.hi);
        // Only what is left of the cap is counted, so the scan stays short: with 30,000 found in
        // the first range, the second stops at 20,000. An entry is counted for each range it is
        // in, so a document with several matching array elements may count more than once.
        s.bind(3, cap - total);
        if (s.step() == SQLITE_ROW)
            total += s.int64(0);
        if (total >= cap)
            break;
    }
    return total;
}

std::vector<qint64> EmbeddedDatabase::Impl::rowIds(const QList<KeyRange> &ranges) {
    std::vector<qint64> out;
    for (const KeyRange &r : ranges) {
        Statement s = conn.prepare("SELECT rid FROM ix WHERE k >= ? AND k < ?");
        s.bind(1, r.lo);
        s.bind(2, r.hi);
        while (s.step() == SQLITE_ROW)
            out.push_back(s.int64(0));
    }
    // A document can turn up in several ranges, for example when its array holds two of the wanted
    // values. Sorting brings the repeats together for unique and gives intersect the order it
    // needs.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

core::Status EmbeddedDatabase::Impl::checkIndexes(const eval::Normalized &q,
                                                  const Composite **use) {
    *use = nullptr;
    if (!needsComposite(q))
        return {};
    bool declaredMatch = false;
    for (const IndexDefinition &def : declared)
        declaredMatch = declaredMatch || indexServes(def, q);
    // Strict mode looks at the declared indexes, while the search below looks at composites.
    // Without strict mode, or when a declared index has no entry in composites, use stays null and
    // run falls back to the single-field indexes.
    if (options.strictIndexes && !declaredMatch)
        return makeError(code::FailedPrecondition, missingIndexMessage(q));
    for (const Composite &c : composites) {
        if (indexServes(c.def, q)) {
            *use = &c;
            break;
        }
    }
    return {};
}

// Fetches, decodes and checks one candidate.
bool EmbeddedDatabase::Impl::fetch(qint64 rid, const eval::Normalized &q,
                                   const QString &collectionPath, std::vector<Row> &rows,
                                   QList<DecodeError> &errors) {
    // Returns true only when a row was added. The callers count these results towards the limit,
    // so candidates that fail the check do not use it up.
    Statement s = conn.prepare("SELECT id, data FROM docs WHERE rid = ?");
    s.bind(1, rid);
    if (s.step() != SQLITE_ROW)
        return false;
    Row row{s.text(0), s.blob(1), nullptr};
    QString why;
    auto data = codec::decodeDocument(row.encoded, &why);
    if (!data) {
        const DocumentReference ref(collectionPath + QLatin1Char('/') + row.id);
        qWarning("Database: documento illeggibile %s: %s", qPrintable(ref.path()), qPrintable(why));
        // One unreadable document does not end the query: it is recorded for the caller and left
        // out of the rows.
        errors.append(DecodeError{ref, why});
        return false;
    }
    // Index ranges may hold more than the matches, since run can skip a costly filter and
    // rangeBounds ignores a bound of another kind. This check is what makes the result exact.
    if (!eval::matches(q, *data, row.id))
        return false;
    row.data = std::make_shared<const Map>(std::move(*data));
    rows.push_back(std::move(row));
    return true;
}

void EmbeddedDatabase::Impl::sortRows(const eval::Normalized &q, std::vector<Row> &rows) {
    std::stable_sort(rows.begin(), rows.end(), [&q](const Row &a, const Row &b) {
        return eval::compare(q, *a.data, a.id, *b.data, b.id) < 0;
    });
}

// Walks index ranges in key order (or reverse), fetching candidates until the
// limit is reached.
void EmbeddedDatabase::Impl::walk(const QList<KeyRange> &ranges, bool reverse,
                                  const eval::Normalized &q, const QString &collectionPath,
                                  const std::unordered_set<qint64> *allowed, std::vector<Row> &rows,
                                  QList<DecodeError> &errors, size_t limit) {
    for (const KeyRange &r : ranges) {
        Statement s =
            conn.prepare(reverse ? "SELECT rid FROM ix WHERE k >= ? AND k < ? ORDER BY k DESC"
                                 : "SELECT rid FROM ix WHERE k >= ? AND k < ? ORDER BY k");
        s.bind(1, r.lo);
        s.bind(2, r.hi);
        // Starts again for each range, so each one may give up to limit rows. Ranges are not
        // merged, and the first rows of the answer could all lie in the last one. With three
        // ranges and a limit of 10 up to 30 rows come back, which run sorts and cuts.
        size_t found = 0;
        while (found < limit && s.step() == SQLITE_ROW) {
            const qint64 rid = s.int64(0);
            // Tested before fetch, so documents outside the set are neither read nor decoded.
            if (allowed && !allowed->count(rid))
                continue;
            if (fetch(rid, q, collectionPath, rows, errors))
                ++found;
        }
    }
}

core::Result<std::vector<Row>> EmbeddedDatabase::Impl::run(const eval::Normalized &q,
                                                           QList<DecodeError> &errors) {
    if (damage)
        return *damage;
    const Composite *composite = nullptr;
    const core::Status indexStatus = checkIndexes(q, &composite);
    if (!indexStatus)
        return indexStatus.error();
    const QString collectionPath = q.query.collection().path();
    const qint64 coll = collectionId(collectionPath, false);
    std::vector<Row> rows;
    if (coll < 0)
        return rows;
    if (!composite) {
        // Must come before the reads below, which take the single-field entries as complete. A
        // composite range reads only composite keys, so that path goes without it.
        const core::Status st = ensureIndexed(coll, queriedFields(q));
        if (!st)
            return st.error();
    }
    // Held until the function returns, so that estimates, row ids and documents are read from one
    // state of the database.
    const ReadTransaction reading(conn);
    const size_t limit = q.query.limitValue() ? size_t(*q.query.limitValue()) : SIZE_MAX;
    bool sorted = false;
    const QList<Filter> &filters = q.query.filters();

    if (composite) {
        QList<KeyRange> ranges = compositeRanges(*composite, coll, q);
        walk(ranges, false, q, collectionPath, nullptr, rows, errors, limit);
        // Within one range the key order is the query's order. Several ranges, as from an In
        // filter, are each in order but follow one another, so the rows need a sort.
        sorted = ranges.size() <= 1;
    } else if (filters.size() == 1 && q.orderings.isEmpty() && limit != SIZE_MAX &&
               (filters.first().op == Op::Equal || filters.first().op == Op::ArrayContains)) {
        // The keys of one value end with the document id: walking them in key
        // order gives the matches in id order, and the walk stops at the limit.
        walk(filterRanges(coll, filters.first()), false, q, collectionPath, nullptr, rows, errors,
             limit);
        sorted = true;
    } else if (!filters.isEmpty()) {
        struct Candidate {
            QList<KeyRange> ranges;
            qint64 estimate;
        };
        std::vector<Candidate> candidates;
        for (const Filter &f : q.query.filters()) {
            Candidate c{filterRanges(coll, f), 0};
            c.estimate = c.ranges.isEmpty() ? 0 : estimate(c.ranges, kEstimateCap);
            if (c.estimate == 0)
                return rows; // no document passes this filter
            candidates.push_back(std::move(c));
        }
        // The most selective filter goes first, so the starting set is the smallest and later
        // intersections can only shrink it.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.estimate < b.estimate; });
        std::vector<qint64> set = rowIds(candidates.front().ranges);
        for (size_t i = 1; i < candidates.size() && !set.empty(); ++i) {
            // With 200 ids in hand, a filter that reached the cap is not loaded: checking 200
            // documents costs less than reading 50,000 or more entries. fetch still applies that
            // filter.
            if (candidates[i].estimate >= kEstimateCap &&
                candidates[i].estimate > qint64(set.size()))
                continue; // cheaper to check after reading
            set = intersect(set, rowIds(candidates[i].ranges));
        }
        const bool ordered = q.orderings.size() == 1 && limit != SIZE_MAX;
        // With a limit of 20 and 5,000 candidates the index walk is chosen, as 5,000 is over both
        // 2,000 and 160. With a limit of 1,000 the threshold is 8,000, so all candidates are
        // fetched and sorted instead.
        if (ordered && set.size() > 2000 && set.size() > 8 * limit) {
            // Many candidates, few wanted: walk the ordered field's index.
            const std::unordered_set<qint64> allowed(set.begin(), set.end());
            const qint64 fid = fieldId(q.orderings.first().field.segments(), false);
            if (fid >= 0) {
                walk({prefixRange(keyHeader(coll, KeyField, fid))},
                     q.orderings.first().direction == Direction::Descending, q, collectionPath,
                     &allowed, rows, errors, limit);
            }
            sorted = true;
        } else {
            // The set is in row id order, which says nothing about the query's order, so the limit
            // cannot stop this loop and is applied after sorting.
            for (qint64 rid : set)
                fetch(rid, q, collectionPath, rows, errors);
        }
    } else if (!q.orderings.isEmpty()) {
        const qint64 fid = fieldId(q.orderings.first().field.segments(), false);
        if (fid < 0)
            return rows;
        // The index orders rows by the first field only. With further orderings, stopping at the
        // limit could drop rows that belong in front, so everything is read and then sorted.
        const bool single = q.orderings.size() == 1;
        walk({prefixRange(keyHeader(coll, KeyField, fid))},
             q.orderings.first().direction == Direction::Descending, q, collectionPath, nullptr,
             rows, errors, single ? limit : SIZE_MAX);
        sorted = single;
    } else {
        // In id order; a page after a cursor starts at the cursor instead of
        // reading (and decoding) every document before it again. SQLite
        // compares the ids' UTF-8 bytes, which is the order of their code
        // points, as the cursor does.
        const std::optional<QString> after = q.start ? q.start->documentId : std::nullopt;
        Statement s = conn.prepare(
            !after               ? "SELECT rid FROM docs WHERE coll = ? ORDER BY id"
            : q.start->inclusive ? "SELECT rid FROM docs WHERE coll = ? AND id >= ? ORDER BY id"
                                 : "SELECT rid FROM docs WHERE coll = ? AND id > ? ORDER BY id");
        s.bind(1, coll);
        if (after)
            s.bindText(2, *after);
        size_t found = 0;
        while (found < limit && s.step() == SQLITE_ROW) {
            if (fetch(s.int64(0), q, collectionPath, rows, errors))
                ++found;
        }
        sorted = true;
    }
    if (!sorted)
        sortRows(q, rows);
    // Needed after the sort, because a walk over several ranges or a full fetch can bring more
    // rows than the limit.
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

QList<KeyRange> EmbeddedDatabase::Impl::compositeRanges(const Composite &c, qint64 coll,
                                                        const eval::Normalized &q) {
    // Each equality field multiplies the prefixes by its number of values: two In values and three
    // ArrayContainsAny values make six. The loop ends at the first field without an equality,
    // where the ordered part of the key begins.
    QList<QByteArray> prefixes{keyHeader(coll, KeyComposite, c.id)};
    qsizetype i = 0;
    for (; i < c.def.fields.size(); ++i) {
        const auto &field = c.def.fields[i];
        Array values;
        bool equality = false;
        for (const Filter &f : q.query.filters()) {
            if (!(f.field == field.path) || !eval::isEquality(f.op))
                continue;
            equality = true;
            values = (f.op == Op::In || f.op == Op::ArrayContainsAny) ? f.value.toArray()
                                                                      : Array{f.value};
            // If no value is left, next stays empty and so does the result, which means no
            // candidates.
            if (f.op != Op::Equal)
                values.removeIf([](const Value &v) { return eval::equalsNothingInList(v); });
            break;
        }
        if (!equality)
            break;
        QList<QByteArray> next;
        for (const QByteArray &p : prefixes) {
            for (const Value &v : values) {
                QByteArray k = p;
                const qsizetype from = k.size();
                codec::appendKey(k, v);
                // Only the bytes just added are inverted. The header and the earlier components
                // before from must keep their stored form.
                if (field.mode == IndexDefinition::Field::Mode::Descending)
                    codec::invert(k, from);
                next.append(k);
            }
        }
        prefixes = next;
    }
    QList<KeyRange> out;
    std::optional<Bounds> bounds;
    bool descending = false;
    // Only the first field after the equalities can narrow the range, as keys are contiguous just
    // up to there. Range filters on later fields are checked in fetch.
    if (i < c.def.fields.size()) {
        bounds = rangeBounds(q, c.def.fields[i].path);
        descending = c.def.fields[i].mode == IndexDefinition::Field::Mode::Descending;
    }
    for (const QByteArray &p : prefixes)
        out.append(bounds ? componentRange(p, *bounds, descending) : prefixRange(p));
    return out;
}

core::Result<qint64> EmbeddedDatabase::Impl::count(const eval::Normalized &q) {
    if (damage)
        return *damage;
    const Composite *composite = nullptr;
    // Called for its status, so that in strict mode count refuses the same queries as run. The
    // composite itself is not used here.
    const core::Status indexStatus = checkIndexes(q, &composite);
    if (!indexStatus)
        return indexStatus.error();
    const qint64 coll = collectionId(q.query.collection().path(), false);
    if (coll < 0)
        return qint64(0);
    const core::Status st = ensureIndexed(coll, queriedFields(q));
    if (!st)
        return st.error();
    const ReadTransaction reading(conn);
    const qint64 limit =
        q.query.limitValue() ? *q.query.limitValue() : std::numeric_limits<qint64>::max();
    // The ranges do not take the cursor into account, so the documents have to be read. run
    // already applies the limit.
    if (q.start) {
        QList<DecodeError> errors;
        auto rows = run(q, errors);
        if (!rows)
            return rows.error();
        return qint64(rows.value().size());
    }
    // Answered from the indexes alone: every filter's ranges hold exactly the
    // documents that pass it.
    std::optional<std::vector<qint64>> set;
    for (const Filter &f : q.query.filters()) {
        const auto ids = rowIds(filterRanges(coll, f));
        set = set ? intersect(*set, ids) : ids;
        if (set->empty())
            return qint64(0);
    }
    for (const Ordering &o : q.orderings) {
        bool filtered = false;
        for (const Filter &f : q.query.filters())
            filtered = filtered || f.field == o.field;
        // A filter's ranges hold only documents that have the field, so the ordering would exclude
        // nothing more.
        if (filtered)
            continue;
        const qint64 fid = fieldId(o.field.segments(), false);
        if (fid < 0)
            return qint64(0);
        // Ordering by a field leaves out documents without it: if 7 of 10 documents have the
        // field, the count is 7.
        const auto ids = rowIds({prefixRange(keyHeader(coll, KeyField, fid))});
        set = set ? intersect(*set, ids) : ids;
    }
    if (set)
        return std::min(qint64(set->size()), limit);
    // Reached only without filters, orderings or a cursor, when every document of the collection
    // counts.
    Statement s = conn.prepare("SELECT count(*) FROM docs WHERE coll = ?");
    s.bind(1, coll);
    return std::min(s.step() == SQLITE_ROW ? s.int64(0) : qint64(0), limit);
}

} // namespace orv::db
