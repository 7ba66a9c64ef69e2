/*
 * Turns documents into bytes in two ways. The storage form is reversible: encodeDocument writes a
 * format byte, a field count, then names and tagged values, and decodeDocument walks the same
 * layout with a bounds-checked Reader that stops at the first failed check. The key form goes one
 * way only: appendKey writes a kind tag, then bytes arranged so that plain byte comparison sorts
 * the values, with invert for descending order and successor and kindRange for range bounds. Each
 * form has its own tag set. The only shared state is an atomic count of decode calls.
 */
#include "platform/db/codec.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace orv::db::codec {

namespace {

// Storage tags.
enum : unsigned char {
    // These numbers are part of every stored value, so changing or reusing one makes existing
    // documents decode as something else.
    SNull = 0,
    SFalse = 1,
    STrue = 2,
    SInt = 3,
    SDouble = 4,
    STimestamp = 5,
    SString = 6,
    SBytes = 7,
    SReference = 8,
    SGeoPoint = 9,
    SArray = 10,
    SMap = 11,
};

constexpr unsigned char kFormat = 1;
// Bounds the recursion between Reader::value and Reader::mapBody. Field values start at depth 0
// and each map or array adds 1, so 100 maps nested in one field pass and the 101st fails.
constexpr int kMaxDepth = 100;

// Key tags, in the order of the kinds.
enum : unsigned char {
    // Lies above KEnd and KEntry, so the end of an array (00) sorts below any further element and
    // a shorter array comes before a longer one with the same start.
    KNull = 0x05,
    KFalse = 0x10,
    KTrue = 0x11,
    // Below the three number tags, so NaN sorts before the numbers and kindRange can leave it out.
    KNaN = 0x20,
    KNumLow = 0x21,  // doubles below the 64-bit integer range
    KNumMid = 0x22,  // the 64-bit integer range
    KNumHigh = 0x23, // doubles at or above 2^63
    KTimestamp = 0x30,
    KString = 0x40,
    KBytes = 0x50,
    KReference = 0x60,
    KGeoPoint = 0x70,
    KArray = 0x80,
    KMap = 0x90,
    KEnd = 0x00,
    KEntry = 0x01,
};

// Writes 7 bits per byte, lowest first, with the high bit set on all but the last byte: 300
// becomes AC 02, that is 0x2C with the flag, then 300 >> 7 = 2.
void putVarint(QByteArray &out, quint64 v) {
    while (v >= 0x80) {
        out.append(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Gives small negative numbers small codes, so they stay short as varints: 0, -1, 1, -2 become 0,
// 1, 2, 3. Without it -1 would take ten bytes.
quint64 zigzag(qint64 v) {
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v) {
    return qint64(v >> 1) ^ -qint64(v & 1);
}

void putFixed64(QByteArray &out, quint64 v) {
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    out.append(b, 8);
}

void putDouble(QByteArray &out, double d) {
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    putFixed64(out, bits);
}

bool isAscii(const QString &s) {
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (p[i] >= 0x80)
            return false;
    }
    return true;
}

void putString(QByteArray &out, const QString &s) {
    if (isAscii(s)) { // the common case, without a temporary
        putVarint(out, quint64(s.size()));
        const qsizetype at = out.size();
        out.resize(at + s.size());
        char *dst = out.data() + at;
        const char16_t *src = reinterpret_cast<const char16_t *>(s.constData());
        for (qsizetype i = 0; i < s.size(); ++i)
            dst[i] = char(src[i]);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    // The length counts bytes, not characters, because Reader::raw skips that many bytes: a single
    // è is written as 02 C3 A8.
    putVarint(out, quint64(utf8.size()));
    out.append(utf8);
}

void putBytes(QByteArray &out, const QByteArray &b) {
    putVarint(out, quint64(b.size()));
    out.append(b);
}

void encodeValue(QByteArray &out, const Value &v) {
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Transform:
        out.append(char(SNull));
        return;
    case Value::Kind::Bool:
        out.append(char(v.toBool() ? STrue : SFalse));
        return;
    case Value::Kind::Integer:
        out.append(char(SInt));
        putVarint(out, zigzag(v.toInteger()));
        return;
    case Value::Kind::Double:
        out.append(char(SDouble));
        putDouble(out, v.toDouble());
        return;
    case Value::Kind::Timestamp:
        out.append(char(STimestamp));
        putVarint(out, zigzag(v.toTimestamp().seconds));
        putVarint(out, quint64(quint32(v.toTimestamp().nanos)));
        return;
    case Value::Kind::String:
        out.append(char(SString));
        putString(out, v.toString());
        return;
    case Value::Kind::Bytes:
        out.append(char(SBytes));
        putBytes(out, v.toBytes());
        return;
    case Value::Kind::Reference:
        out.append(char(SReference));
        putString(out, v.referencePath());
        return;
    case Value::Kind::GeoPoint:
        out.append(char(SGeoPoint));
        putDouble(out, v.toGeoPoint().latitude);
        putDouble(out, v.toGeoPoint().longitude);
        return;
    case Value::Kind::Array:
        out.append(char(SArray));
        putVarint(out, quint64(v.toArray().size()));
        for (const Value &e : v.toArray())
            encodeValue(out, e);
        return;
    case Value::Kind::Map: {
        out.append(char(SMap));
        const Map &m = v.toMap();
        putVarint(out, quint64(m.size()));
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            putString(out, it.key());
            encodeValue(out, it.value());
        }
        return;
    }
    }
}

// Reads the storage form from front to back. Each read returns false on failure and the first
// reason stays in error(), so callers just pass the false upwards. It points into the byte array
// without owning it; that array must outlive the Reader unchanged.
class Reader {
public:
    explicit Reader(const QByteArray &b)
        : m_p(reinterpret_cast<const unsigned char *>(b.constData()))
        , m_end(m_p + b.size()) {}

    bool atEnd() const { return m_p == m_end; }
    size_t remaining() const { return size_t(m_end - m_p); }

    bool byte(unsigned char *out) {
        if (m_p == m_end)
            return fail("fine inattesa dei dati");
        *out = *m_p++;
        return true;
    }
    bool varint(quint64 *out) {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned char b;
            if (!byte(&b))
                return false;
            // The tenth byte has room for bit 63 only. A value above 1 would lose bits or ask for
            // an eleventh byte.
            if (shift == 63 && b > 1)
                return fail("intero fuori misura");
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                *out = v;
                return true;
            }
        }
        return fail("intero fuori misura");
    }
    bool fixed64(quint64 *out) {
        if (remaining() < 8)
            return fail("fine inattesa dei dati");
        quint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v |= quint64(m_p[i]) << (8 * i);
        m_p += 8;
        *out = v;
        return true;
    }
    bool dbl(double *out) {
        quint64 bits;
        if (!fixed64(&bits))
            return false;
        std::memcpy(out, &bits, 8);
        return true;
    }
    bool raw(QByteArray *out) {
        quint64 n;
        if (!varint(&n))
            return false;
        // Compared as unsigned 64-bit before the cast and the pointer move, so a huge length can
        // neither turn negative nor carry m_p past m_end.
        if (n > remaining())
            return fail("lunghezza oltre la fine dei dati");
        *out = QByteArray(reinterpret_cast<const char *>(m_p), qsizetype(n));
        m_p += n;
        return true;
    }
    bool string(QString *out) {
        QByteArray utf8;
        if (!raw(&utf8))
            return false;
        *out = QString::fromUtf8(utf8);
        return true;
    }

    // Reads one tag and its payload. *out is assigned only once the whole value has been read, so
    // a failure leaves it as it was.
    bool value(Value *out, int depth) {
        if (depth > kMaxDepth)
            return fail("annidamento eccessivo");
        unsigned char tag;
        if (!byte(&tag))
            return false;
        switch (tag) {
        case SNull:
            *out = Value();
            return true;
        case SFalse:
            *out = Value(false);
            return true;
        case STrue:
            *out = Value(true);
            return true;
        case SInt: {
            quint64 v;
            if (!varint(&v))
                return false;
            *out = Value(unzigzag(v));
            return true;
        }
        case SDouble: {
            double d;
            if (!dbl(&d))
                return false;
            *out = Value(d);
            return true;
        }
        case STimestamp: {
            quint64 s, n;
            if (!varint(&s) || !varint(&n))
                return false;
            if (n > 999'999'999)
                return fail("nanosecondi fuori intervallo");
            *out = Value(Timestamp{unzigzag(s), qint32(n)});
            return true;
        }
        case SString: {
            QString s;
            if (!string(&s))
                return false;
            *out = Value(s);
            return true;
        }
        case SBytes: {
            QByteArray b;
            if (!raw(&b))
                return false;
            *out = Value(b);
            return true;
        }
        case SReference: {
            QString s;
            if (!string(&s))
                return false;
            *out = Value::reference(s);
            return true;
        }
        case SGeoPoint: {
            GeoPoint g;
            if (!dbl(&g.latitude) || !dbl(&g.longitude))
                return false;
            *out = Value(g);
            return true;
        }
        case SArray: {
            quint64 n;
            if (!varint(&n))
                return false;
            // Every element takes at least one byte, its tag, so a larger count cannot be true.
            // Checking first keeps a corrupt count away from the reserve below.
            if (n > remaining())
                return fail("numero di elementi oltre la fine dei dati");
            Array a;
            a.reserve(qsizetype(n));
            for (quint64 i = 0; i < n; ++i) {
                Value e;
                if (!value(&e, depth + 1))
                    return false;
                if (e.kind() == Value::Kind::Array)
                    return fail("array dentro un array");
                a.append(std::move(e));
            }
            *out = Value(a);
            return true;
        }
        case SMap: {
            Map m;
            if (!mapBody(&m, depth + 1))
                return false;
            *out = Value(m);
            return true;
        }
        default:
            return fail("tipo di valore sconosciuto");
        }
    }

    bool mapBody(Map *out, int depth) {
        if (depth > kMaxDepth)
            return fail("annidamento eccessivo");
        quint64 n;
        if (!varint(&n))
            return false;
        if (n > remaining())
            return fail("numero di campi oltre la fine dei dati");
        for (quint64 i = 0; i < n; ++i) {
            QString key;
            if (!string(&key))
                return false;
            Value v;
            if (!value(&v, depth))
                return false;
            // A repeated name is refused rather than letting one value replace the other unseen.
            if (out->contains(key))
                return fail("campo ripetuto");
            out->insert(key, std::move(v));
        }
        return true;
    }

    const char *error() const { return m_error; }

private:
    bool fail(const char *why) {
        if (!m_error)
            m_error = why;
        return false;
    }

    const unsigned char *m_p;
    const unsigned char *m_end;
    const char *m_error = nullptr;
};

// Key helpers -------------------------------------------------------------

void putBigEndian(QByteArray &out, quint64 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Turns a double into an integer that sorts the same way when compared unsigned. Positive numbers
// get the sign bit set; negative ones have every bit flipped, because their raw bits grow as the
// value falls. So -2.0, -1.0 and 1.0 start with 3F FF, 40 0F and BF F0.
quint64 orderedDoubleBits(double d) {
    if (d == 0)
        d = 0; // -0.0 and 0.0 are one key
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    return (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
}

// Makes a byte string self-ending: each 00 becomes 00 FF and the end is 00 01. The end sorts below
// an escaped 00, so "a" (61 00 01) comes before "a" plus a zero byte (61 00 FF 00 01).
void appendEscaped(QByteArray &out, const char *data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        out.append(data[i]);
        if (data[i] == 0)
            out.append(char(0xFF));
    }
    out.append(char(0x00));
    out.append(char(0x01));
}

void appendNumberKey(QByteArray &out, double d) {
    if (std::isnan(d)) {
        out.append(char(KNaN));
        return;
    }
    // -2^63 itself goes on to the middle range, where it matches the key of the smallest integer.
    // The upper test uses >= because 2^63 has no qint64 form. Together they keep the cast below in
    // range.
    if (d < -9223372036854775808.0) {
        out.append(char(KNumLow));
        putBigEndian(out, orderedDoubleBits(d), 8);
        return;
    }
    if (d >= 9223372036854775808.0) {
        out.append(char(KNumHigh));
        putBigEndian(out, orderedDoubleBits(d), 8);
        return;
    }
    const double fl = std::floor(d);
    const auto whole = static_cast<qint64>(fl);
    out.append(char(KNumMid));
    // Flipping the sign bit makes signed numbers sort as unsigned: -1 becomes 7F FF ... FF and 0
    // becomes 80 00 ... 00. The floor puts -0.5 under whole part -1, above -1 itself and below 0.
    putBigEndian(out, quint64(whole) ^ 0x8000000000000000ULL, 8);
    if (fl == d) {
        out.append(char(0x00));
    } else {
        // Within one whole part the value itself orders the key; d - floor(d)
        // rounds for small negative values (-1e-20 gives 1.0) and merges them.
        out.append(char(0x01));
        // Marker 00 sorts below 01, so 1.0 comes before 1.5: both share whole part 1, then 1.5
        // adds 01 and its bits, BF F8 and zeros.
        putBigEndian(out, orderedDoubleBits(d), 8);
    }
}

} // namespace

// The layout is that of a nested map with the format byte in place of the SMap tag, which lets
// decodeDocument reuse mapBody. A single field a = true gives 01 01 01 61 02.
QByteArray encodeDocument(const Map &fields) {
    QByteArray out;
    out.reserve(256);
    out.append(char(kFormat));
    putVarint(out, quint64(fields.size()));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        putString(out, it.key());
        encodeValue(out, it.value());
    }
    return out;
}

namespace {
// Counted on any thread (the embedded backend decodes on its own).
std::atomic<quint64> g_decoded{0};
} // namespace

quint64 decodedDocuments() {
    return g_decoded.load(std::memory_order_relaxed);
}

std::optional<Map> decodeDocument(const QByteArray &bytes, QString *error) {
    // Counted before the bytes are checked, so failed decodes are included. Relaxed order is
    // enough because no other data is published through the counter.
    g_decoded.fetch_add(1, std::memory_order_relaxed);
    Reader r(bytes);
    unsigned char format = 0;
    Map m;
    bool ok = r.byte(&format);
    if (ok && format != kFormat) {
        if (error)
            *error = QStringLiteral("formato sconosciuto %1").arg(format);
        return std::nullopt;
    }
    ok = ok && r.mapBody(&m, 0);
    // mapBody stops after the announced number of fields, so leftover bytes mean that count and
    // data disagree.
    if (ok && !r.atEnd()) {
        if (error)
            *error = QStringLiteral("dati in eccesso dopo il documento");
        return std::nullopt;
    }
    if (!ok) {
        if (error)
            *error = QString::fromLatin1(r.error() ? r.error() : "dati non validi");
        return std::nullopt;
    }
    return m;
}

void appendKeyString(QByteArray &out, const QString &s) {
    // UTF-8 bytes sort in code point order, unlike UTF-16 units, where surrogates sort below
    // U+E000 to U+FFFF.
    const QByteArray utf8 = s.toUtf8();
    appendEscaped(out, utf8.constData(), utf8.size());
}

void appendKey(QByteArray &out, const Value &value) {
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Transform:
        out.append(char(KNull));
        return;
    case Value::Kind::Bool:
        out.append(char(value.toBool() ? KTrue : KFalse));
        return;
    case Value::Kind::Integer: {
        out.append(char(KNumMid));
        // Written from the integer directly, since a double would merge neighbours above 2^53. The
        // ten bytes equal those appendNumberKey gives for the same whole number, so 1 and 1.0
        // share a key.
        putBigEndian(out, quint64(value.toInteger()) ^ 0x8000000000000000ULL, 8);
        out.append(char(0x00));
        return;
    }
    case Value::Kind::Double:
        appendNumberKey(out, value.toDouble());
        return;
    case Value::Kind::Timestamp:
        out.append(char(KTimestamp));
        putBigEndian(out, quint64(value.toTimestamp().seconds) ^ 0x8000000000000000ULL, 8);
        putBigEndian(out, quint64(quint32(value.toTimestamp().nanos)), 4);
        return;
    case Value::Kind::String:
        out.append(char(KString));
        appendKeyString(out, value.toString());
        return;
    case Value::Kind::Bytes: {
        out.append(char(KBytes));
        const QByteArray b = value.toBytes();
        appendEscaped(out, b.constData(), b.size());
        return;
    }
    case Value::Kind::Reference: {
        out.append(char(KReference));
        // Each segment is closed on its own, then 00 00 ends the path. That sorts below another
        // segment, even an empty one (00 01), so a parent path comes before the paths under it.
        const QStringList segments = value.referencePath().split(QLatin1Char('/'));
        for (const QString &s : segments)
            appendKeyString(out, s);
        out.append(char(0x00));
        out.append(char(0x00));
        return;
    }
    case Value::Kind::GeoPoint:
        out.append(char(KGeoPoint));
        putBigEndian(out, orderedDoubleBits(value.toGeoPoint().latitude), 8);
        putBigEndian(out, orderedDoubleBits(value.toGeoPoint().longitude), 8);
        return;
    case Value::Kind::Array:
        out.append(char(KArray));
        for (const Value &e : value.toArray())
            appendKey(out, e);
        out.append(char(KEnd));
        return;
    case Value::Kind::Map: {
        out.append(char(KMap));
        const Map &m = value.toMap();
        QStringList keys = m.keys();
        // The first differing entry decides a comparison and equal maps must give equal bytes, so
        // the entries need one fixed order.
        std::sort(keys.begin(), keys.end(),
                  [](const QString &a, const QString &b) { return compareStrings(a, b) < 0; });
        for (const QString &k : keys) {
            // KEntry above KEnd makes a map sort before one that has the same leading entries and
            // more after them.
            out.append(char(KEntry));
            appendKeyString(out, k);
            appendKey(out, m.value(k));
        }
        out.append(char(KEnd));
        return;
    }
    }
}

// Flipping the bits exactly reverses the order only because no key is a prefix of another;
// otherwise the shorter one would still come first. A second call restores the bytes.
void invert(QByteArray &bytes, qsizetype from) {
    char *p = bytes.data();
    for (qsizetype i = from; i < bytes.size(); ++i)
        p[i] = char(~static_cast<unsigned char>(p[i]));
}

// Trailing FF bytes cannot be raised, so they are dropped and the last byte left goes up by one:
// 61 FF becomes 62, and 61 62 becomes 61 63.
QByteArray successor(const QByteArray &prefix) {
    QByteArray s = prefix;
    while (!s.isEmpty() && static_cast<unsigned char>(s.back()) == 0xFF)
        s.chop(1);
    if (s.isEmpty())
        return QByteArray(prefix.size() + 1,
                          char(0xFF)); // nothing is greater; never reached for our keys
    s.back() = char(static_cast<unsigned char>(s.back()) + 1);
    return s;
}

// Only the kind counts: an integer and a double both give 21 to 23, because their keys share those
// tags and one range must cover both.
KindRange kindRange(const Value &value) {
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Transform:
        return {KNull, KNull};
    case Value::Kind::Bool:
        return {KFalse, KTrue};
    case Value::Kind::Integer:
    case Value::Kind::Double:
        return {KNumLow, KNumHigh};
    case Value::Kind::Timestamp:
        return {KTimestamp, KTimestamp};
    case Value::Kind::String:
        return {KString, KString};
    case Value::Kind::Bytes:
        return {KBytes, KBytes};
    case Value::Kind::Reference:
        return {KReference, KReference};
    case Value::Kind::GeoPoint:
        return {KGeoPoint, KGeoPoint};
    case Value::Kind::Array:
        return {KArray, KArray};
    case Value::Kind::Map:
        return {KMap, KMap};
    }
    return {KNull, KNull};
}

} // namespace orv::db::codec
