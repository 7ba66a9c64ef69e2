/*
 * Turns page parameters into text and back. serializeParam and deserializeParam are the ways in:
 * they hand most types to the Impl functions, whose errors are thrown through fail(), then caught,
 * logged and turned into an empty result. Records, structs and enumerations go through a
 * process-wide registry keyed by metatype id, which the param_types functions must fill
 * beforehand. Records and references travel as ids only, so the reading side has to supply the
 * collection names.
 */
#include "tessel_flow/router/serialization_util.h"

#include "platform/db/path.h"
#include "tessel_flow/router/param_value_forms.h"
#include "tessel_flow/utils/css_color.h"
#include "tessel_flow/utils/date_format.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace orv {

namespace {

// The functions take a QVariant, so the code here can handle the types of the data model without
// including them. Each key is the metatype id of the C++ type held in the variant.
struct Registry {
    // Gives the record's full path; serializeImpl then shortens it to its ids.
    QHash<int, std::function<QString(const QVariant &)>> documents;
    // Gives the finished text, which serializeParam returns unchanged.
    QHash<int, std::function<QString(const QVariant &)>> structs;
    // Holds both directions because an enumeration is read back here, while deserializeImpl
    // returns nothing for records and structs.
    struct Enum {
        std::function<QString(const QVariant &)> nameOf;
        std::function<QVariant(const QString &)> fromName;
    };
    QHash<int, Enum> enums;
};

// Created on the first call, so it is ready even for a registration made during static
// initialisation. The maps have no lock, so registration belongs before any use from several
// threads.
Registry &registry() {
    static Registry r;
    return r;
}

// Being noreturn, it lets a switch case end in fail() without a break or return and without
// falling into the next case.
[[noreturn]] void fail(const QString &message) {
    throwParamFormError(message);
}

// Bool and the character types are left out on purpose of the check: a bool passed as Int is
// refused instead of being written as "true".
bool isIntegerVariant(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatVariant(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// A string passed as Int reads "type 'QString' is not a subtype of type 'num'". A metatype without
// a name is shown as "null".
QString wrongKind(const QVariant &v, const char *expected) {
    return QStringLiteral("type '%1' is not a subtype of type '%2'")
        .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "null"),
             QString::fromLatin1(expected));
}

// The number is the absolute moment in milliseconds; the prefix only says on which clock to show
// it again. One second after the epoch is "u1000" from a UTC value and "l1000" from any other.
QString serializeDateTime(const QDateTime &dt) {
    if (!dt.isValid())
        fail(QStringLiteral("invalid date-time"));
    // Qt can express UTC in three ways, as a plain spec, a zero offset or a time zone, and all
    // three must get the same prefix.
    const bool utc = dt.timeSpec() == Qt::UTC ||
                     (dt.timeSpec() == Qt::OffsetFromUTC && dt.offsetFromUtc() == 0) ||
                     (dt.timeSpec() == Qt::TimeZone && dt.timeZone() == QTimeZone::utc());
    return (utc ? QStringLiteral("u") : QStringLiteral("l")) +
           QString::number(dt.toMSecsSinceEpoch());
}

QString serializeImpl(const QVariant &param, ParamType paramType) {
    auto &reg = registry();
    switch (paramType) {
    // The form follows the type of the value, not the declared one: an integer 3 passed as Double
    // is written "3", and a floating value passed as Int still goes through dartDoubleText.
    case ParamType::Int:
    case ParamType::Double:
        if (isIntegerVariant(param))
            return param.toString();
        if (isFloatVariant(param))
            return dartDoubleText(param.toDouble());
        fail(wrongKind(param, "num"));
    case ParamType::String:
        // Checked first because QVariant::toString would quietly convert other types, turning the
        // number 5 into "5".
        if (param.metaType().id() != QMetaType::QString)
            fail(wrongKind(param, "String"));
        return param.toString();
    case ParamType::Bool:
        if (param.metaType().id() != QMetaType::Bool)
            fail(wrongKind(param, "bool"));
        return param.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ParamType::DateTime:
        if (param.metaType().id() != QMetaType::QDateTime)
            fail(wrongKind(param, "DateTime"));
        return serializeDateTime(param.toDateTime());
    // Each end keeps its own prefix, and neither can contain '|', so reading can split on it. The
    // first day of the epoch in UTC is "u0|u86400000".
    case ParamType::DateRange: {
        if (param.metaType() != QMetaType::fromType<DateTimeRange>())
            fail(wrongKind(param, "DateTimeRange"));
        const auto range = param.value<DateTimeRange>();
        return serializeDateTime(range.start) + QLatin1Char('|') + serializeDateTime(range.end);
    }
    case ParamType::LatLng:
        return serializeLatLngParam(param);
    case ParamType::Colour: {
        if (param.metaType().id() != QMetaType::QColor)
            fail(wrongKind(param, "Color"));
        return toCssString(param.value<QColor>());
    }
    case ParamType::FFPlace:
        return serializePlaceParam(param);
    case ParamType::FFUploadedFile:
        return serializeUploadedFileParam(param);
    case ParamType::Json:
        return jsonText(param);
    // Only the ids are written, never the record's contents, so the receiving side has to load the
    // record again.
    case ParamType::Document: {
        const auto it = reg.documents.constFind(param.metaType().id());
        if (it == reg.documents.cend())
            fail(wrongKind(param, "FirestoreRecord"));
        return documentPathToParam((*it)(param));
    }
    case ParamType::DocumentReference: {
        if (param.metaType() != QMetaType::fromType<db::DocumentReference>())
            fail(wrongKind(param, "DocumentReference"));
        return documentPathToParam(param.value<db::DocumentReference>().path());
    }
    case ParamType::Struct:
    case ParamType::EnumValue:
        break; // handled by the caller: an unknown value gives nothing quietly
    }
    fail(QStringLiteral("unknown parameter type"));
}

// Text without a prefix is read as local, so "1000" and "l1000" give the same moment on the same
// clock.
std::optional<QDateTime> deserializeDateTime(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    QString digits = text;
    const bool utc = text.startsWith(QLatin1Char('u'));
    if (utc || text.startsWith(QLatin1Char('l')))
        digits = text.mid(1);
    const auto ms = parseWholeNumber(digits);
    if (!ms)
        return std::nullopt;
    // A local moment is on the company's clock, Europe/Rome, whatever the
    // machine's zone.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    return utc ? moment : localValues(moment);
}

QVariant deserializeImpl(const QString &param, ParamType paramType,
                         const QStringList &collectionNamePath, QMetaType enumType) {
    auto &reg = registry();
    switch (paramType) {
    case ParamType::Int: {
        const auto v = parseWholeNumber(param);
        return v ? QVariant::fromValue<qint64>(*v) : QVariant();
    }
    case ParamType::Double: {
        const auto v = parseDecimal(param);
        return v ? QVariant(*v) : QVariant();
    }
    case ParamType::String:
        return param;
    case ParamType::Bool:
        // Only the exact text "true" is true. Anything else, such as "TRUE" or an empty text,
        // gives false and not an empty result.
        return param == QLatin1String("true");
    case ParamType::DateTime: {
        const auto dt = deserializeDateTime(param);
        return dt ? QVariant(*dt) : QVariant();
    }
    // One unreadable end discards the whole range, so a caller never receives half of one.
    case ParamType::DateRange: {
        const QStringList parts = param.split(QLatin1Char('|'));
        if (parts.size() != 2)
            return {};
        const auto start = deserializeDateTime(parts[0]);
        const auto end = deserializeDateTime(parts[1]);
        if (!start || !end)
            return {};
        return QVariant::fromValue(DateTimeRange{*start, *end});
    }
    case ParamType::LatLng:
        return deserializeLatLngParam(param);
    // An unreadable colour throws and is logged, whereas an unreadable number or date gives an
    // empty result without a message.
    case ParamType::Colour: {
        const auto c = fromCssColor(param);
        if (!c)
            fail(QStringLiteral("not a CSS colour: %1").arg(param));
        return *c;
    }
    case ParamType::FFPlace:
        return deserializePlaceParam(param);
    case ParamType::FFUploadedFile:
        return deserializeUploadedFileParam(param);
    case ParamType::Json:
        return QVariant::fromValue(parseJsonText(param));
    // Ids alone cannot rebuild a record; that takes a database read, which the route's
    // documentLoaders do asynchronously.
    case ParamType::Document:
    case ParamType::Struct:
        return {};
    // Two checks apply: paramToDocumentPath refuses bad ids, then the reference judges the
    // assembled path as a whole.
    case ParamType::DocumentReference: {
        const auto path = paramToDocumentPath(param, collectionNamePath);
        if (!path)
            return {};
        const db::DocumentReference reference(*path);
        if (!reference.isValid())
            fail(QStringLiteral("invalid document path %1: %2").arg(*path, reference.error()));
        return QVariant::fromValue(reference);
    }
    // The text holds only the value's name, so the caller must say which enumeration it belongs
    // to.
    case ParamType::EnumValue: {
        const auto it = reg.enums.constFind(enumType.id());
        if (!enumType.isValid() || it == reg.enums.cend())
            return {};
        return it->fromName(param);
    }
    }
    return {};
}

} // namespace

// A missing value gives nullopt, while an empty string gives "", so the two stay distinct and
// withoutNulls drops only the first.
std::optional<QString> serializeParam(const QVariant &param, ParamType paramType) {
    if (!param.isValid() || param.isNull())
        return std::nullopt;
    auto &reg = registry();
    if (paramType == ParamType::Struct) {
        const auto it = reg.structs.constFind(param.metaType().id());
        if (it == reg.structs.cend())
            return std::nullopt;
        return (*it)(param);
    }
    if (paramType == ParamType::EnumValue) {
        const auto it = reg.enums.constFind(param.metaType().id());
        if (it == reg.enums.cend())
            return std::nullopt;
        return it->nameOf(param);
    }
    try {
        return serializeImpl(param, paramType);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error serializing parameter: ") +
                                    QString::fromStdString(e.what());
        return std::nullopt;
    }
}

// An invalid QVariant can mean unreadable text, an unknown enumeration or a type not read here;
// only the cases that throw, and rejected document ids, are logged.
QVariant deserializeParam(const QString &param, ParamType paramType,
                          const QStringList &collectionNamePath, QMetaType enumType) {
    try {
        return deserializeImpl(param, paramType, collectionNamePath, enumType);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error deserializing parameter: ") +
                                    QString::fromStdString(e.what());
        return {};
    }
}

QMap<QString, QString> withoutNulls(const QMap<QString, std::optional<QString>> &params) {
    QMap<QString, QString> out;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.value())
            out.insert(it.key(), *it.value());
    }
    return out;
}

// Keeps every second segment: "users/abc/orders/7" becomes "abc|7". Empty segments are skipped
// first, so a leading slash does not shift ids into the places of collections.
QString documentPathToParam(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList ids;
    for (qsizetype i = 1; i < segments.size(); i += 2)
        ids << segments[i];
    return ids.join(QLatin1Char('|'));
}

// Reverses documentPathToParam when given the same collections in order: "abc|7" with "users" and
// "orders" gives "users/abc/orders/7".
std::optional<QString> paramToDocumentPath(const QString &param,
                                           const QStringList &collectionNamePath) {
    const QStringList ids = param.split(QLatin1Char('|'));
    for (const QString &id : ids) {
        // An empty id or one with a slash would change the number of segments and so point to a
        // different place: "a/b" under "users" would become "users/a/b". An empty parameter splits
        // into one empty id and is refused here too.
        if (id.isEmpty() || id.contains(QLatin1Char('/'))) {
            qWarning().noquote() << QStringLiteral("Rejected document parameter: ") + param;
            return std::nullopt;
        }
    }
    // Pairs ids and collections only as far as both reach: "abc|7" with "users" alone gives
    // "users/abc". Since split returns at least one part, n is 0 only when no collection was
    // given.
    const qsizetype n = std::min(ids.size(), collectionNamePath.size());
    if (n == 0)
        return std::nullopt;
    QStringList segments;
    for (qsizetype i = 0; i < n; ++i)
        segments << collectionNamePath[i] << ids[i];
    return segments.join(QLatin1Char('/'));
}

namespace param_types {

// Registering a type again replaces its earlier function; the same holds for structs and
// enumerations.
void registerDocument(QMetaType type, std::function<QString(const QVariant &)> pathOf) {
    registry().documents.insert(type.id(), std::move(pathOf));
}

void registerStruct(QMetaType type, std::function<QString(const QVariant &)> serialize) {
    registry().structs.insert(type.id(), std::move(serialize));
}

// fromName's result is handed back by deserializeParam as it is, so it should hold the type
// registered here.
void registerEnum(QMetaType type, std::function<QString(const QVariant &)> nameOf,
                  std::function<QVariant(const QString &name)> fromName) {
    registry().enums.insert(type.id(), {std::move(nameOf), std::move(fromName)});
}

} // namespace param_types

} // namespace orv
