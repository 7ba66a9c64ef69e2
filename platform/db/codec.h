#pragma once

// Byte encodings of the embedded backend: the exact storage form of documents
// and the order-preserving keys of its indexes.

#include "platform/db/value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::db::codec {

// Storage form of a document's fields; decoding gives back every value exactly.
QByteArray encodeDocument(const Map &fields);
// Nothing (and the reason in *error) for bytes that are not a document.
std::optional<Map> decodeDocument(const QByteArray &bytes, QString *error = nullptr);
// How many documents this process has decoded (for measurements).
quint64 decodedDocuments();

// Order-preserving key form of a value: comparing two keys byte by byte gives
// compareValues() of the values, and equivalent values (1 and 1.0) give equal
// keys. No key is a prefix of another, so keys can be concatenated.
void appendKey(QByteArray &out, const Value &value);
// The key form of a string alone (document ids in index keys).
void appendKeyString(QByteArray &out, const QString &s);
// Inverts the bytes from `from` on (descending components).
void invert(QByteArray &bytes, qsizetype from);
// The smallest byte string greater than every string starting with `prefix`.
QByteArray successor(const QByteArray &prefix);

// The range of key first bytes that values of one kind rank (numbers: without
// NaN) take: [low, high].
struct KindRange {
    unsigned char low;
    unsigned char high;
};
KindRange kindRange(const Value &value);

} // namespace orv::db::codec
