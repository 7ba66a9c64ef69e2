#pragma once

// Index keys of the embedded backend. Every entry of the one index table starts
// with the collection, the kind of index and the field or composite id; then
// come the order-preserving value keys and the document id.

#include "platform/db/embedded/impl.h"

namespace orv::db::embedded {

enum : unsigned char { KeyField = 1, KeyContains = 2, KeyComposite = 3 };

QByteArray keyHeader(qint64 coll, unsigned char kind, qint64 id);
// The single-field entries of one field of a document: its value, and each
// element of an array for array-contains.
void fieldKeys(qint64 coll, qint64 fid, const QString &docId, const Value &value,
               std::vector<QByteArray> &out);
void compositeKeys(const Composite &c, qint64 coll, const QString &docId, const Map &data,
                   std::vector<QByteArray> &out);

} // namespace orv::db::embedded
