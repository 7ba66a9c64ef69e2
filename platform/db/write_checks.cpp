/*
 * Refuses writes whose data breaks the storage rules and computes a document's size. checkWrite
 * tests the reference, then walks the fields of a set or an update and hands each value to
 * checkValue, which recurses through maps, arrays and the operands of array transforms. Each check
 * returns the first reason it finds, or an empty string when it has no objection. The size
 * functions stand apart: checkWrite doesn't call them, so a caller that needs the size limit
 * enforced must also call checkDocumentSize.
 */
#include "platform/db/write_checks.h"

namespace orv::db {

namespace {

// insideArray means directly inside an array, and a map in between resets it: [{a: [1]}] passes
// while [[1]] is refused. allowTransforms, once false, stays false further down. allowDelete
// passes unchanged through maps.
QString checkValue(const Value &v, bool insideArray, bool allowTransforms, bool allowDelete,
                   int depth) {
    // A value at depth 20 still passes and one at 21 is refused, which also bounds the recursion.
    if (depth > 20)
        return QStringLiteral("Valori annidati oltre 20 livelli");
    switch (v.kind()) {
    case Value::Kind::Transform: {
        // checkWrite starts with transforms allowed and only array elements turn that off, so the
        // message fits a transform in a map within an array too.
        if (insideArray || !allowTransforms)
            return QStringLiteral("Una trasformazione non può stare dentro un array");
        const Transform *t = v.transform();
        if (t->kind == Transform::Kind::Delete && !allowDelete)
            return QStringLiteral("deleteField() è ammesso solo in update() e in set() con merge");
        if (t->kind == Transform::Kind::ArrayUnion || t->kind == Transform::Kind::ArrayRemove) {
            // Operands obey the rules for array elements, so arrayUnion can't add an array or
            // another transform. The dereference relies on operands being set, which the
            // FieldValue functions do even for an empty list.
            for (const Value &e : *t->operands) {
                const QString why = checkValue(e, true, false, false, depth + 1);
                if (!why.isEmpty())
                    return why;
            }
        }
        if (t->kind == Transform::Kind::Increment &&
            (t->operands->size() != 1 || !t->operands->first().isNumber()))
            return QStringLiteral("increment() richiede un numero");
        return {};
    }
    case Value::Kind::Array:
        if (insideArray)
            return QStringLiteral("Un array non può contenere direttamente un array");
        for (const Value &e : v.toArray()) {
            const QString why = checkValue(e, true, false, false, depth + 1);
            if (!why.isEmpty())
                return why;
        }
        return {};
    case Value::Kind::Map: {
        const Map &m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString why = checkFieldSegment(it.key());
            if (!why.isEmpty())
                return QStringLiteral("Campo non valido: %1").arg(why);
            // The value is no longer directly in an array, hence false, but a map that is an array
            // element still may not hold transforms.
            const QString inner = checkValue(it.value(), false, allowTransforms && !insideArray,
                                             allowDelete, depth + 1);
            if (!inner.isEmpty())
                return inner;
        }
        return {};
    }
    case Value::Kind::Reference: {
        const DocumentReference ref(v.referencePath());
        if (!ref.isValid())
            return QStringLiteral("Riferimento non valido: %1").arg(ref.error());
        return {};
    }
    case Value::Kind::GeoPoint: {
        const GeoPoint g = v.toGeoPoint();
        // Written as a negated range so that NaN is refused as well: each comparison with NaN is
        // false, which a test for being outside the limits would let through.
        if (!(g.latitude >= -90 && g.latitude <= 90) ||
            !(g.longitude >= -180 && g.longitude <= 180))
            return QStringLiteral("Coordinate fuori intervallo");
        return {};
    }
    case Value::Kind::String:
        // Stored as UTF-8: half a surrogate pair would come back as "?".
        if (!v.toString().isValidUtf16())
            return QStringLiteral("Testo UTF-16 non valido (surrogato spaiato)");
        return {};
    case Value::Kind::Timestamp:
        if (v.toTimestamp().nanos < 0 || v.toTimestamp().nanos > 999'999'999)
            return QStringLiteral("Nanosecondi fuori intervallo");
        return {};
    default:
        return {};
    }
}

// Sixteen bytes, plus the UTF-8 length of each segment and one more: "users/abc" gives 16 + 6 + 4
// = 26.
qint64 nameSize(const QString &documentPath) {
    qint64 size = 16;
    for (const QString &segment : documentPath.split(QLatin1Char('/')))
        size += segment.toUtf8().size() + 1;
    return size;
}

qint64 valueSize(const Value &v) {
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bool:
        return 1;
    case Value::Kind::Integer:
    case Value::Kind::Double:
    case Value::Kind::Timestamp:
        return 8;
    case Value::Kind::GeoPoint:
        return 16;
    case Value::Kind::String:
        // Counted in UTF-8 bytes, not in QString units: "è" is one unit but takes 2 + 1 = 3.
        return v.toString().toUtf8().size() + 1;
    case Value::Kind::Bytes:
        return v.toBytes().size();
    case Value::Kind::Reference:
        return nameSize(v.referencePath());
    case Value::Kind::Array: {
        qint64 size = 0;
        for (const Value &e : v.toArray())
            size += valueSize(e);
        return size;
    }
    case Value::Kind::Map: {
        qint64 size = 0;
        const Map &m = v.toMap();
        // A field costs its name plus one byte and its value, so {n: 1} is 1 + 1 + 8 = 10. An
        // empty map counts as 0.
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            size += it.key().toUtf8().size() + 1 + valueSize(it.value());
        return size;
    }
    default:
        return 0;
    }
}

} // namespace

QString checkWrite(const WriteBatch::Write &w) {
    if (!w.reference.isValid())
        return w.reference.error();
    switch (w.type) {
    case WriteBatch::Write::Type::Set:
        // A set without fields passes, unlike an update. The merge flag decides whether
        // deleteField() is accepted, also inside nested maps.
        for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
            QString why = checkFieldSegment(it.key());
            if (!why.isEmpty())
                return QStringLiteral("Campo non valido: %1").arg(why);
            why = checkValue(it.value(), false, true, w.merge, 1);
            if (!why.isEmpty())
                return why;
        }
        return {};
    case WriteBatch::Write::Type::Update: {
        if (w.updates.isEmpty())
            return QStringLiteral("update() senza campi");
        for (qsizetype i = 0; i < w.updates.size(); ++i) {
            const auto &[path, value] = w.updates[i];
            if (!path.isValid())
                return QStringLiteral("Percorso di campo non valido \"%1\"")
                    .arg(path.segments().join(QLatin1Char('.')));
            // Every ordered pair is tried, since the shorter path may stand on either side: with
            // "a" and "a.b" the clash shows when path is "a.b". Skipping i == j keeps a path from
            // being tested against itself.
            for (qsizetype j = 0; j < w.updates.size(); ++j) {
                if (i != j && w.updates[j].first.isPrefixOf(path))
                    return QStringLiteral("Percorsi di campo sovrapposti in update(): %1")
                        .arg(path.toString());
            }
            // In an update deleteField() must be the whole value of a path; nested in a plain map
            // it is refused, because allowDelete is false on this branch.
            if (!value.transform()) {
                const QString why = checkValue(value, false, true, false, 0);
                if (!why.isEmpty())
                    return why;
            } else {
                const QString why = checkValue(value, false, true, true, 0);
                if (!why.isEmpty())
                    return why;
            }
        }
        return {};
    }
    case WriteBatch::Write::Type::Delete:
        return {};
    }
    return {};
}

qint64 documentSize(const QString &documentPath, const Map &data) {
    // For "users/abc" with {n: 1} this is 26 + 10 + 32 = 68 bytes.
    return nameSize(documentPath) + valueSize(Value(data)) + 32;
}

QString checkDocumentSize(const QString &documentPath, const Map &data) {
    // A document of exactly kMaxDocumentBytes, 1,048,576 bytes, is still accepted.
    if (documentSize(documentPath, data) > kMaxDocumentBytes)
        return QStringLiteral("Il documento %1 supera 1 MiB").arg(documentPath);
    return {};
}

} // namespace orv::db
