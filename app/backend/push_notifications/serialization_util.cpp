/*
 * Turns the message data of a notification into typed page parameters. The JSON text under
 * "parameterData" is decoded into an object first; single names are then picked from it, with the
 * JSON kind checked against the type asked. A document path must also lie in a collection the
 * caller expects, and it reaches the caller's reader only after that check. Refused input ends as
 * an empty object or as "none", not as an error; a failed result comes only from the reader.
 */
#include "backend/push_notifications/serialization_util.h"

#include "tessel_flow/utils/date_format.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace orv::push {

namespace {

// noquote() keeps the quotation marks around the name from being printed escaped.
void printParameterError(const QString &paramName, const QString &error) {
    qWarning().noquote() << QStringLiteral("Error parsing parameter \"") + paramName +
                                QStringLiteral("\": ") + error;
}

QString kindOf(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a flag");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Tells the kind of the value, not its content. Both texts go into one arg() call, so a "%2"
// inside the first could not be taken for a placeholder.
QString expectedButFound(const char *expected, const QJsonValue &value) {
    return QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), kindOf(value));
}

// The whole number a JSON number holds exactly; none for a fraction.
std::optional<qint64> wholeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 2.5 stops here, as its truncation is 2; 42.0 goes on.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // toInteger gives back its default when the number does not fit a qint64, so the minimum marks
    // "does not fit" and is itself refused: 42 gives 42, 1e300 gives none.
    const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
    if (whole == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return whole;
}

// "<collection>/<id>" directly in one of the collections, with a valid id.
std::optional<db::DocumentReference> documentIn(const QString &path, const QStringList &collections,
                                                QString *why) {
    // The first slash splits the path: "users/abc" gives "users" and "abc". No slash (-1) and a
    // leading one (0) are both refused, so the collection is never empty. Further slashes stay in
    // the id and are left to the id check.
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash <= 0) {
        *why = QStringLiteral("not a document path");
        return std::nullopt;
    }
    const QString collection = path.left(slash);
    const QString id = path.mid(slash + 1);
    if (!collections.contains(collection)) {
        *why = QStringLiteral("not a document of ") + collections.join(QStringLiteral(", "));
        return std::nullopt;
    }
    // checkId answers with the reason for a refusal; an empty text means the id is accepted.
    if (const QString bad = db::checkId(id); !bad.isEmpty()) {
        *why = QStringLiteral("invalid document id: ") + bad;
        return std::nullopt;
    }
    db::DocumentReference reference(path);
    if (!reference.isValid()) {
        *why = reference.error();
        return std::nullopt;
    }
    return reference;
}

} // namespace

QJsonObject getInitialParameterData(const QVariantMap &data) {
    const QVariant raw = data.value(QStringLiteral("parameterData"));
    // The type is tested before toString(), which would also turn a number or a flag into text. An
    // absent key gives an invalid QVariant and leaves here too, without a console line.
    if (raw.metaType().id() != QMetaType::QString)
        return {};
    const QString text = raw.toString();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("Error parsing parameter data: ") +
                                    error.errorString();
        return {};
    }
    // Text such as "[1]" parses without error but holds no names to look up.
    if (!document.isObject()) {
        qWarning().noquote() << QStringLiteral("Error parsing parameter data: not a JSON object");
        return {};
    }
    return document.object();
}

QVariant getParameter(const QJsonObject &data, const QString &paramName, ParamType type,
                      const QStringList &collectionNamePath) {
    // A missing name is silent. A name present with a JSON null goes on to the switch, where the
    // checked types refuse it with a console line.
    if (!data.contains(paramName))
        return {};
    const QJsonValue value = data.value(paramName);
    // Each refusal goes through here, so the console line and the invalid QVariant stay together.
    const auto fail = [&](const QString &error) {
        printParameterError(paramName, error);
        return QVariant();
    };
    switch (type) {
    case ParamType::String:
        if (!value.isString())
            return fail(expectedButFound("a text", value));
        return value.toString();
    case ParamType::Double:
        if (!value.isDouble())
            return fail(expectedButFound("a number", value));
        return value.toDouble();
    case ParamType::Int: {
        const std::optional<qint64> whole = wholeNumber(value);
        if (!whole)
            return fail(expectedButFound("a whole number", value));
        // The QVariant holds a qint64, not an int.
        return QVariant::fromValue(*whole);
    }
    case ParamType::Bool:
        if (!value.isBool())
            return fail(expectedButFound("a flag", value));
        return value.toBool();
    case ParamType::DateTime: {
        // Negative values pass and mean moments before 1970; 0 is midnight UTC on 1 January 1970.
        const std::optional<qint64> ms = wholeNumber(value);
        if (!ms)
            return fail(expectedButFound("milliseconds since 1970", value));
        // On the company's clock, whatever the machine's zone.
        return localValues(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC));
    }
    // These types travel as text inside the JSON, in the form the router's deserializer reads.
    // Only the kind is checked here; the meaning of the text is left to deserializeParam.
    case ParamType::DateRange:
    case ParamType::Colour:
    case ParamType::FFPlace:
    case ParamType::FFUploadedFile:
    case ParamType::LatLng: {
        if (!value.isString())
            return fail(expectedButFound("a text", value));
        return deserializeParam(value.toString(), type);
    }
    case ParamType::DocumentReference: {
        if (!value.isString())
            return fail(expectedButFound("a document path", value));
        QString why;
        // With the default empty collection list no path can match, so a caller must name at least
        // one collection to get a reference.
        const std::optional<db::DocumentReference> reference =
            documentIn(value.toString(), collectionNamePath, &why);
        if (!reference)
            return fail(why);
        return QVariant::fromValue(*reference);
    }
    case ParamType::Json:
        return value.toVariant();
    // These types have no check of their own: they leave the switch and get the plain conversion
    // of the JSON value, as Json does.
    case ParamType::Document:
    case ParamType::Struct:
    case ParamType::EnumValue:
        break;
    }
    return value.toVariant();
}

std::optional<db::DocumentReference> documentPathParameter(const QJsonObject &data,
                                                           const QString &paramName,
                                                           const QString &collection) {
    const QVariant reference =
        getParameter(data, paramName, ParamType::DocumentReference, QStringList{collection});
    // A missing name and a refused path look the same from here on; a refusal has already been
    // printed by getParameter.
    if (!reference.isValid())
        return std::nullopt;
    return reference.value<db::DocumentReference>();
}

// The arguments are taken by value because the coroutine may be suspended in the read: its frame
// then owns them, whatever the caller does with its own copies.
QCoro::Task<core::Result<QVariant>> getDocumentParameter(QJsonObject data, QString paramName,
                                                         QString collection, RecordRead read) {
    const std::optional<db::DocumentReference> reference =
        documentPathParameter(data, paramName, collection);
    // "None" is a successful result with an invalid QVariant, so callers must test the value as
    // well as the result.
    if (!reference)
        co_return QVariant();
    co_return co_await read(*reference);
}

} // namespace orv::push
