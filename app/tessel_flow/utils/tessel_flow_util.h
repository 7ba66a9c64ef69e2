#pragma once

#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/form_field_controller.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cmath>
#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace orv {

// A stored value of the wrong kind for the wanted type.
class CastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
bool isNumericVariant(const QVariant &value);
bool isAbsent(const QVariant &value);
[[noreturn]] void throwCastError(const QVariant &value, const char *wanted);
} // namespace detail

// A number read from the document database as the wanted type: a whole number
// stays whole when wanted as floating point (3 -> 3.0), a floating-point
// number that is whole becomes whole (3.0 -> 3); nothing stays nothing.
// Anything else of the wrong kind (3.5 as a whole number, a text as a number)
// throws CastError.
template <typename T> std::optional<T> castToType(const QVariant &value) {
    if (detail::isAbsent(value))
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!detail::isNumericVariant(value))
            detail::throwCastError(value, "floating point");
        return static_cast<T>(value.toDouble());
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (!detail::isNumericVariant(value))
            detail::throwCastError(value, "whole number");
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || d != std::trunc(d))
                detail::throwCastError(value, "whole number");
            return static_cast<T>(d);
        }
        return static_cast<T>(value.toLongLong());
    } else {
        if (value.metaType() != QMetaType::fromType<T>())
            detail::throwCastError(value, QMetaType::fromType<T>().name());
        return value.value<T>();
    }
}

// The value, or the default when it is absent or an empty text.
template <typename T> T valueOrDefault(const std::optional<T> &value, const T &defaultValue) {
    if (!value)
        return defaultValue;
    if constexpr (std::is_same_v<T, QString>) {
        if (value->isEmpty())
            return defaultValue;
    }
    return *value;
}
QString valueOrDefault(const QString &value, const QString &defaultValue);

// The map without the entries whose value is absent.
QVariantMap withoutNulls(const QVariantMap &map);

// The text of an optional text controller; empty without one.
QString text(const QLineEdit *controller);
QString text(const QPlainTextEdit *controller);
QString text(const QTextEdit *controller);

// Number style of formatNumber.
enum class DecimalType { automatic, periodDecimal, commaDecimal };

// A money text: "€" and the number in the chosen style (12345.5 gives
// €12.345,5 / €12,345.50 / €12.345,50); empty for no number.
QString formatNumber(std::optional<double> value, DecimalType decimalType);

// Each space-separated word with its first letter in upper case; repeated
// spaces are kept.
QString toCapitalization(const QString &text);

// The items with a separator between each two neighbours.
template <typename T> QList<T> divide(const QList<T> &items, const T &separator) {
    QList<T> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(items.at(i));
    }
    return result;
}

// Same, with a fresh separator at each place (a widget has one parent).
template <typename T, typename MakeSeparator>
requires std::invocable<MakeSeparator> &&
    std::is_convertible_v<std::invoke_result_t<MakeSeparator>, T>
        QList<T> divide(const QList<T> &items, MakeSeparator &&makeSeparator) {
    QList<T> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(makeSeparator());
        result.append(items.at(i));
    }
    return result;
}

// The (index, item) pairs of a list, in order.
template <typename T> QList<std::pair<qsizetype, T>> enumerate(const QList<T> &items) {
    QList<std::pair<qsizetype, T>> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append({i, items.at(i)});
    return result;
}

// A floating-point number as text the way the rest of the system writes it:
// shortest exact form, always with a decimal point (45 -> "45.0").
QString doubleText(double value);

// A geographic point.
struct LatLng {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LatLng &other) const {
        return latitude == other.latitude && longitude == other.longitude;
    }
    QString toString() const;
    // "latitude,longitude", the form carried in page parameters.
    QString serialize() const;
};
size_t qHash(const LatLng &point, size_t seed = 0);

// A place.
struct FFPlace {
    LatLng latLng;
    QString name;
    QString address;
    QString city;
    QString state;
    QString country;
    QString zipCode;

    bool operator==(const FFPlace &other) const = default;
    QString toString() const;
};
size_t qHash(const FFPlace &place, size_t seed = 0);

// A file chosen or received by the user. Two files are equal only when they
// share the very same bytes, not merely equal copies.
struct FFUploadedFile {
    QString name;
    QByteArray bytes;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<QString> blurHash;
    QString originalFilename;

    bool operator==(const FFUploadedFile &other) const;
    QString toString() const;
};
size_t qHash(const FFUploadedFile &file, size_t seed = 0);

} // namespace orv
