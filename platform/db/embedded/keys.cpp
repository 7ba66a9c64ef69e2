/*
 * Builds the byte strings under which documents are found in the index table. Each starts with a
 * fixed nine-byte header, so one index of one collection is a contiguous range; encoded values
 * follow, and the document id closes the key.
 */
#include "platform/db/embedded/keys.h"

#include "platform/db/codec.h"

namespace orv::db::embedded {

namespace {

// Highest byte first, so byte order equals number order: 258 becomes 00 00 01 02.
void putU32(QByteArray &out, qint64 v) {
    out.append(char((v >> 24) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

} // namespace

QByteArray keyHeader(qint64 coll, unsigned char kind, qint64 id) {
    QByteArray k;
    k.reserve(48);
    putU32(k, coll);
    k.append(char(kind));
    putU32(k, id);
    return k;
}

// The single-field entries of one field of a document: its value, and each
// element of an array for array-contains.
void fieldKeys(qint64 coll, qint64 fid, const QString &docId, const Value &value,
               std::vector<QByteArray> &out) {
    // The array [1, 2] gives three entries: one for the whole value, two for its elements.
    QByteArray k = keyHeader(coll, KeyField, fid);
    codec::appendKey(k, value);
    codec::appendKeyString(k, docId);
    out.push_back(std::move(k));
    if (value.kind() == Value::Kind::Array) {
        for (const Value &e : value.toArray()) {
            QByteArray c = keyHeader(coll, KeyContains, fid);
            codec::appendKey(c, e);
            codec::appendKeyString(c, docId);
            out.push_back(std::move(c));
        }
    }
}

void compositeKeys(const Composite &c, qint64 coll, const QString &docId, const Map &data,
                   std::vector<QByteArray> &out) {
    // Holds the keys grown so far, one until a contains field multiplies them: two elements make
    // two keys, each extended by the later fields.
    std::vector<QByteArray> partial{keyHeader(coll, KeyComposite, c.id)};
    for (const auto &f : c.def.fields) {
        const Value *v = eval::lookup(data, f.path);
        // A document lacking any field of the index has no entry in it.
        if (!v)
            return;
        if (f.mode == IndexDefinition::Field::Mode::Contains) {
            if (v->kind() != Value::Kind::Array || v->toArray().isEmpty())
                return;
            std::vector<QByteArray> next;
            for (const QByteArray &p : partial) {
                for (const Value &e : v->toArray()) {
                    QByteArray k = p;
                    codec::appendKey(k, e);
                    next.push_back(std::move(k));
                }
            }
            partial = std::move(next);
        } else {
            for (QByteArray &p : partial) {
                // Only the bytes just added are inverted; header and earlier fields keep their
                // order.
                const qsizetype from = p.size();
                codec::appendKey(p, *v);
                if (f.mode == IndexDefinition::Field::Mode::Descending)
                    codec::invert(p, from);
            }
        }
    }
    for (QByteArray &p : partial) {
        const qsizetype from = p.size();
        codec::appendKeyString(p, docId);
        if (c.def.idDescending)
            codec::invert(p, from);
        out.push_back(std::move(p));
    }
}

} // namespace orv::db::embedded
