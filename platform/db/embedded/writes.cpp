/*
 * Computes in memory what a document holds after a write. applyAt walks down a field path and at
 * its end hands the value to resolve, which recurses through maps and gives each transform, with
 * the value stored at the same place, to applyTransform. mergeLeaves flattens nested data into
 * path and value pairs, the form applyAt takes one at a time. The time is passed in, so server
 * timestamps resolved in one call are equal.
 */
#include "platform/db/embedded/writes.h"

#include "platform/db/codec.h"

#include <QSet>

#include <limits>

namespace orv::db::embedded {

namespace {

// ---------------------------------------------------------------------------
// Applying writes to a document held in memory.

// Equivalent values (1 and 1.0) have equal keys: array elements are matched by
// hashing their keys instead of comparing each pair.
QByteArray keyOf(const Value &v) {
    QByteArray k;
    codec::appendKey(k, v);
    return k;
}

QSet<QByteArray> keySet(const Array &values) {
    QSet<QByteArray> out;
    out.reserve(values.size());
    for (const Value &v : values)
        out.insert(keyOf(v));
    return out;
}

// `current` is null when the field does not exist yet. A delete yields a default Value here; the
// actual removal of a key happens in applyAt, before resolve is reached.
Value applyTransform(const Transform &t, const Value *current, const Timestamp &now) {
    switch (t.kind) {
    case Transform::Kind::ServerTimestamp:
        return Value(now);
    case Transform::Kind::Increment: {
        const Value &by = t.operands->first();
        // A missing or non-numeric field counts as zero, so the operand itself becomes the value.
        if (!current || !current->isNumber())
            return by;
        if (current->kind() == Value::Kind::Integer && by.kind() == Value::Kind::Integer) {
            qint64 out;
            // Integer sums saturate instead of wrapping: the maximum plus 1 stays the maximum.
            // Overflow needs both operands of one sign, so the sign of `by` tells which bound was
            // passed.
            if (__builtin_add_overflow(current->toInteger(), by.toInteger(), &out))
                out = by.toInteger() > 0 ? std::numeric_limits<qint64>::max()
                                         : std::numeric_limits<qint64>::min();
            return Value(out);
        }
        return Value(current->toDouble() + by.toDouble());
    }
    case Transform::Kind::ArrayUnion: {
        Array out = current && current->kind() == Value::Kind::Array ? current->toArray() : Array();
        // The set grows as elements are added, so repeats among the operands go in once, while
        // repeats already stored stay: [1, 1] with 2 and 2.0 gives [1, 1, 2].
        QSet<QByteArray> present = keySet(out);
        for (const Value &e : *t.operands) {
            QByteArray k = keyOf(e);
            if (!present.contains(k)) {
                present.insert(std::move(k));
                out.append(e);
            }
        }
        return Value(out);
    }
    case Transform::Kind::ArrayRemove: {
        // Every occurrence of a listed element goes, and a field that is missing or not an array
        // ends up as an empty array.
        Array out;
        if (current && current->kind() == Value::Kind::Array) {
            const QSet<QByteArray> removed = keySet(*t.operands);
            for (const Value &x : current->toArray()) {
                if (!removed.contains(keyOf(x)))
                    out.append(x);
            }
        }
        return Value(out);
    }
    case Transform::Kind::Delete:
        break;
    }
    return Value();
}

} // namespace

bool hasTransform(const Map &data) {
    for (const Value &v : data) {
        if (v.isTransform() || (v.kind() == Value::Kind::Map && hasTransform(v.toMap())))
            return true;
    }
    return false;
}

// The result has only the keys of `v`; the stored map just supplies operands. An increment by 2
// under a, against {a: 3, b: 1}, gives {a: 5} without b.
Value resolve(const Value &v, const Value *current, const Timestamp &now) {
    if (const Transform *t = v.transform())
        return applyTransform(*t, current, now);
    if (v.kind() != Value::Kind::Map)
        return v;
    const Map &m = v.toMap();
    const Map *currentMap =
        current && current->kind() == Value::Kind::Map ? &current->toMap() : nullptr;
    Map out;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const Value *child = nullptr;
        if (currentMap) {
            auto c = currentMap->constFind(it.key());
            if (c != currentMap->cend())
                child = &*c;
        }
        out.insert(it.key(), resolve(it.value(), child, now));
    }
    return Value(out);
}

// `index` must be below path.size(), so the path cannot be empty.
void applyAt(Map &data, const QStringList &path, qsizetype index, const Value &v,
             const Timestamp &now) {
    const QString &key = path[index];
    if (index + 1 == path.size()) {
        const Transform *t = v.transform();
        if (t && t->kind == Transform::Kind::Delete) {
            data.remove(key);
            return;
        }
        auto it = data.constFind(key);
        const Value *current = it != data.cend() ? &*it : nullptr;
        // Resolved before the insert, which overwrites the value `current` points to.
        const Value resolved = resolve(v, current, now);
        data.insert(key, resolved);
        return;
    }
    // The child is edited as a copy and put back afterwards. A stored value that is not a map
    // gives way to a new one: setting a.b to 1 on {a: 5} leaves {a: {b: 1}}.
    Map child;
    auto it = data.constFind(key);
    if (it != data.cend() && it->kind() == Value::Kind::Map)
        child = it->toMap();
    else if (v.transform() && v.transform()->kind == Transform::Kind::Delete)
        return; // nothing to delete below a missing map
    applyAt(child, path, index + 1, v, now);
    data.insert(key, Value(child));
}

// `prefix` is shared by the whole recursion and is back to its initial content on return. {a: {b:
// 1, c: {}}} yields a.b with 1 and a.c with the empty map, which would otherwise be lost.
void mergeLeaves(const Map &data, QStringList &prefix, QList<std::pair<QStringList, Value>> &out) {
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        prefix.append(it.key());
        if (it->kind() == Value::Kind::Map && !it->toMap().isEmpty())
            mergeLeaves(it->toMap(), prefix, out);
        else
            out.append({prefix, it.value()});
        prefix.removeLast();
    }
}

} // namespace orv::db::embedded
