// libFuzzer target: the embedded database's stored-value decoder, its index
// key encoding, and the index-definition reader. Nothing may crash, hang or
// read out of bounds, and what decodes must encode back to the same bytes.
#include "platform/db/codec.h"
#include "platform/db/index_definitions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace orv::db;

namespace {

bool hasNaNGeoPoint(const Value &v) {
    switch (v.kind()) {
    case Value::Kind::GeoPoint:
        return std::isnan(v.toGeoPoint().latitude) || std::isnan(v.toGeoPoint().longitude);
    case Value::Kind::Array:
        for (const Value &e : v.toArray()) {
            if (hasNaNGeoPoint(e))
                return true;
        }
        return false;
    case Value::Kind::Map:
        for (const Value &e : v.toMap()) {
            if (hasNaNGeoPoint(e))
                return true;
        }
        return false;
    default:
        return false;
    }
}

int sign(std::strong_ordering o) {
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

void checkDocument(const QByteArray &bytes) {
    const auto doc = codec::decodeDocument(bytes);
    if (!doc)
        return;
    const QByteArray again = codec::encodeDocument(*doc);
    const auto back = codec::decodeDocument(again);
    if (!back || !(*back == *doc))
        std::abort();
    // Keys order the values as the comparison does (geo points holding NaN are
    // refused on writing, so they are left out).
    QList<Value> values;
    for (const Value &v : *doc) {
        if (!hasNaNGeoPoint(v))
            values.append(v);
    }
    for (qsizetype i = 0; i + 1 < values.size() && i < 16; ++i) {
        QByteArray a, b;
        codec::appendKey(a, values[i]);
        codec::appendKey(b, values[i + 1]);
        const int bytesOrder = a < b ? -1 : (b < a ? 1 : 0);
        if (bytesOrder != sign(compareValues(values[i], values[i + 1])))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        checkDocument(rest);
        // Also as a document body behind a valid format byte.
        checkDocument(QByteArray(1, char(1)) + rest);
        break;
    case 1:
        (void)parseIndexDefinitions(rest);
        break;
    default:
        (void)parseFieldPathText(QString::fromUtf8(rest));
        break;
    }
    return 0;
}
