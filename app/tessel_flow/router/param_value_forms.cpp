/*
 * Turns points, places, uploaded files and JSON values into parameter text and back. The point,
 * place and file writers demand exactly their own type in the QVariant, and the readers check the
 * JSON type of the members they take. Input that does not fit ends in throwParamFormError, while
 * the two number parsers answer with nothing and leave the decision to their caller. A lone JSON
 * value is wrapped in a one-element array in both directions, because the document being written
 * or parsed has an array or object at its top.
 */
#include "tessel_flow/router/param_value_forms.h"

#include "tessel_flow/utils/tessel_flow_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace orv {

void throwParamFormError(const QString &message) {
    throw ParamFormError(message.toStdString());
}

QString dartDoubleText(double value) {
    return doubleText(value);
}

// The pattern runs first because toLongLong alone is more lenient, for instance about surrounding
// spaces: "+12" gives 12, while " 12" and "1.0" give nothing.
std::optional<qint64> parseWholeNumber(const QString &text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // The pattern sets no length limit, so overflow is caught here: 9223372036854775808 is one
    // past the largest qint64 and gives nothing.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(const QString &text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    if (t == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    // Digits are needed on at least one side of the point: "5.", ".5" and "1e3" pass, "." and "1e"
    // do not.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A well-formed number can still be too large for a double, such as 1e999; that gives nothing
    // rather than infinity.
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// Lets Qt do the quoting and escaping: the text goes out as a one-element array, and cutting the
// first and last byte removes the brackets, so ["abc"] becomes "abc" with its quotes kept. The cut
// relies on the compact form, which adds no line breaks around the value.
QString jsonString(const QString &text) {
    const QByteArray doc = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

QString jsonNumber(std::optional<double> v) {
    if (!v)
        return QStringLiteral("null");
    // JSON has no spelling for NaN or infinity, so writing one would make the whole object
    // unreadable.
    if (!std::isfinite(*v))
        throwParamFormError(QStringLiteral("a non-finite number has no JSON form"));
    return dartDoubleText(*v);
}

// Latitude comes first: "45.5, 9.2" gives 45.5 and 9.2. Spaces around either piece are accepted,
// and no range is checked. Any count of pieces other than two throws, so callers that want to
// tolerate that must test it beforehand.
LatLng readLatLng(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        throwParamFormError(QStringLiteral("not a point: %1").arg(text));
    const auto lat = parseDecimal(parts[0].trimmed());
    const auto lng = parseDecimal(parts[1].trimmed());
    if (!lat || !lng)
        throwParamFormError(QStringLiteral("Invalid double: %1").arg(text));
    return LatLng{*lat, *lng};
}

QJsonObject parseObject(const QString &text) {
    const QJsonValue v = parseJsonText(text);
    if (!v.isObject())
        throwParamFormError(QStringLiteral("not a JSON object: %1").arg(text));
    return v.toObject();
}

// A text member: missing or null gives the empty text.
QString textMember(const QJsonObject &o, const QString &key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throwParamFormError(QStringLiteral("member %1 is not a text").arg(key));
    return v.toString();
}

// Missing and null both mean no number, which matches the null that jsonNumber writes for an
// absent value. A number sent as text is refused, not converted.
std::optional<double> numberMember(const QJsonObject &o, const QString &key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throwParamFormError(QStringLiteral("member %1 is not a number").arg(key));
    return v.toDouble();
}

} // namespace

QString jsonText(const QVariant &value) {
    QJsonValue json;
    // Values that are already JSON are unwrapped by exact type; everything else goes through Qt's
    // general conversion.
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        json = value.value<QJsonValue>();
    else if (value.metaType() == QMetaType::fromType<QJsonObject>())
        json = value.value<QJsonObject>();
    else if (value.metaType() == QMetaType::fromType<QJsonArray>())
        json = value.value<QJsonArray>();
    else
        json = QJsonValue::fromVariant(value);
    // A null result from a value that was not null means the conversion found no JSON form. A
    // QJsonValue is exempt because it may rightly hold null itself.
    if (json.isNull() && !value.isNull() && value.metaType() != QMetaType::fromType<QJsonValue>())
        throwParamFormError(QStringLiteral("Converting object to an encodable object failed: %1")
                                .arg(QString::fromLatin1(value.metaType().name())));
    const QByteArray doc = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

QJsonValue parseJsonText(const QString &text) {
    QJsonParseError error;
    // The added brackets let a bare value such as 5 or "a" parse as a document. The size test then
    // refuses text that is not exactly one value: an empty text gives no elements and "1,2" gives
    // two.
    const QJsonDocument doc = QJsonDocument::fromJson(
        (QStringLiteral("[") + text + QStringLiteral("]")).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throwParamFormError(QStringLiteral("FormatException: %1").arg(error.errorString()));
    return doc.array().at(0);
}

QString serializeLatLngParam(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<LatLng>())
        throwParamFormError(QStringLiteral("not a LatLng"));
    return value.value<LatLng>().serialize();
}

QVariant deserializeLatLngParam(const QString &text) {
    // A text that is not two pieces is simply no point; only a piece that is
    // not a number is an error.
    if (text.split(QLatin1Char(',')).size() != 2)
        return {};
    return QVariant::fromValue(readLatLng(text));
}

QString serializePlaceParam(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<FFPlace>())
        throwParamFormError(QStringLiteral("not an FFPlace"));
    const auto place = value.value<FFPlace>();
    // The list fixes the order of the members in the text, where a QJsonObject would sort them by
    // key. The point is stored as its own serialized text, not as a nested object, and the reader
    // expects it that way.
    const QList<std::pair<QString, QString>> members{
        {QStringLiteral("latLng"), place.latLng.serialize()},
        {QStringLiteral("name"), place.name},
        {QStringLiteral("address"), place.address},
        {QStringLiteral("city"), place.city},
        {QStringLiteral("state"), place.state},
        {QStringLiteral("country"), place.country},
        {QStringLiteral("zipCode"), place.zipCode},
    };
    QStringList parts;
    for (const auto &[key, text] : members)
        parts << jsonString(key) + QLatin1Char(':') + jsonString(text);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QVariant deserializePlaceParam(const QString &text) {
    const QJsonObject o = parseObject(text);
    FFPlace place;
    const QJsonValue latLng = o.value(QStringLiteral("latLng"));
    // A missing latLng leaves the point at its default, but a null one throws, unlike the text
    // members below, where null counts as empty.
    if (!latLng.isUndefined()) {
        if (!latLng.isString())
            throwParamFormError(QStringLiteral("latLng is not a text"));
        place.latLng = readLatLng(latLng.toString());
    }
    place.name = textMember(o, QStringLiteral("name"));
    place.address = textMember(o, QStringLiteral("address"));
    place.city = textMember(o, QStringLiteral("city"));
    place.state = textMember(o, QStringLiteral("state"));
    place.country = textMember(o, QStringLiteral("country"));
    place.zipCode = textMember(o, QStringLiteral("zipCode"));
    return QVariant::fromValue(place);
}

QString serializeUploadedFileParam(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<FFUploadedFile>())
        throwParamFormError(QStringLiteral("not an FFUploadedFile"));
    const auto file = value.value<FFUploadedFile>();
    QStringList bytes;
    bytes.reserve(file.bytes.size());
    // Going through unsigned char keeps bytes from 128 up positive: 0xFF is written as 255, not
    // -1, and the reader refuses anything below 0.
    for (char b : file.bytes)
        bytes << QString::number(static_cast<unsigned char>(b));
    // The second half of each pair is finished JSON here, so the loop below must not quote it
    // again as serializePlaceParam does with its plain texts.
    const QList<std::pair<QString, QString>> members{
        {QStringLiteral("name"), jsonString(file.name)},
        {QStringLiteral("bytes"),
         QLatin1Char('[') + bytes.join(QLatin1Char(',')) + QLatin1Char(']')},
        {QStringLiteral("height"), jsonNumber(file.height)},
        {QStringLiteral("width"), jsonNumber(file.width)},
        {QStringLiteral("blurHash"),
         file.blurHash ? jsonString(*file.blurHash) : QStringLiteral("null")},
        {QStringLiteral("originalFilename"), jsonString(file.originalFilename)},
    };
    QStringList parts;
    for (const auto &[key, json] : members)
        parts << jsonString(key) + QLatin1Char(':') + json;
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QVariant deserializeUploadedFileParam(const QString &text) {
    const QJsonObject o = parseObject(text);
    FFUploadedFile file;
    file.name = textMember(o, QStringLiteral("name"));
    file.originalFilename = textMember(o, QStringLiteral("originalFilename"));
    const QJsonValue bytes = o.value(QStringLiteral("bytes"));
    if (!bytes.isUndefined() && !bytes.isNull()) {
        if (!bytes.isArray())
            throwParamFormError(QStringLiteral("bytes is not a list"));
        for (const QJsonValue &b : bytes.toArray()) {
            const double d = b.toDouble(-1);
            // Only whole numbers from 0 to 255 pass; 256, 2.5 and "7" each throw, so one bad
            // element rejects the whole file instead of shifting or truncating its bytes.
            if (!b.isDouble() || d < 0 || d > 255 || d != std::trunc(d))
                throwParamFormError(QStringLiteral("bytes holds a value that is not a byte"));
            file.bytes.append(static_cast<char>(static_cast<unsigned char>(d)));
        }
    }
    file.height = numberMember(o, QStringLiteral("height"));
    file.width = numberMember(o, QStringLiteral("width"));
    const QJsonValue blurHash = o.value(QStringLiteral("blurHash"));
    // An absent or null blurHash stays unset, which is distinct from an empty text; the writer
    // gives null for the unset case.
    if (!blurHash.isUndefined() && !blurHash.isNull()) {
        if (!blurHash.isString())
            throwParamFormError(QStringLiteral("blurHash is not a text"));
        file.blurHash = blurHash.toString();
    }
    return QVariant::fromValue(file);
}

} // namespace orv
