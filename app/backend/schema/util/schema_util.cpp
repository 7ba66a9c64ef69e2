/*
 * Classifies QVariant values and casts them strictly to numbers for records. The casts have three
 * outcomes: an absent value gives nullopt, a fitting one gives the number, and anything else
 * throws RecordReadError with a description of what was found.
 */
#include "backend/schema/util/schema_util.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace orv::schema {

// An empty or null QString is still a valid variant, so it counts as text and not as absent.
bool isNullValue(const QVariant &value) {
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool isNumberValue(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString describeValue(const QVariant &value) {
    if (isNullValue(value))
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QStringLiteral("text \"%1\"").arg(value.toString());
    case QMetaType::Bool:
        return QStringLiteral("yes/no %1").arg(value.toBool() ? "true" : "false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("whole number %1").arg(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("decimal %1").arg(value.toDouble());
    case QMetaType::QDateTime:
        return QStringLiteral("date-time");
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QStringLiteral("list");
    case QMetaType::QVariantMap:
        return QStringLiteral("map");
    default:
        return QString::fromLatin1(value.metaType().name());
    }
}

std::optional<qint64> castToWhole(const QVariant &value) {
    if (isNullValue(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // The range is checked while the value is still unsigned; 9223372036854775808 is one too
        // large and goes on to the throw.
        if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // 3.0 gives 3, while 3.5, NaN and infinities throw. The lower bound is inclusive because
        // -2^63 is itself a qint64. The checks must precede the cast, since converting an
        // out-of-range double to an integer is undefined.
        const double d = value.toDouble();
        // 2^63 is the first double beyond qint64.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return static_cast<qint64>(d);
        break;
    }
    default:
        break;
    }
    throw RecordReadError(
        QStringLiteral("expected a whole number, found %1").arg(describeValue(value)));
}

std::optional<double> castToDecimal(const QVariant &value) {
    if (isNullValue(value))
        return std::nullopt;
    if (isNumberValue(value))
        return value.toDouble();
    throw RecordReadError(QStringLiteral("expected a number, found %1").arg(describeValue(value)));
}

} // namespace orv::schema
