/*
 * Supplies the value tests and errors behind castToType, and the text forms of numbers, money,
 * points, places and files. Money is built by grouped from a fixed-point text; other
 * floating-point values, and amounts that are not finite, go through doubleText. The hash
 * functions follow the equality operators, so equal values share a hash.
 */
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orv {

namespace detail {

bool isAbsent(const QVariant &value) {
    // A variant that holds nullptr counts as absent like an invalid one; an empty text or a zero
    // does not.
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

bool isNumericVariant(const QVariant &value) {
    // Bool and text are not listed, so castToType throws for them instead of letting QVariant
    // convert "3" or true.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void throwCastError(const QVariant &value, const char *wanted) {
    // The three texts go into one arg call, so a "%2" inside the value's own text is not replaced.
    throw CastError(QStringLiteral("%1 (%2) is not a %3")
                        .arg(value.toString(), QString::fromLatin1(value.metaType().name()),
                             QString::fromLatin1(wanted))
                        .toStdString());
}

} // namespace detail

QString valueOrDefault(const QString &value, const QString &defaultValue) {
    return value.isEmpty() ? defaultValue : value;
}

QVariantMap withoutNulls(const QVariantMap &map) {
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the top level is tested: a nested map keeps its absent entries.
        if (!detail::isAbsent(it.value()))
            result.insert(it.key(), it.value());
    }
    return result;
}

QString text(const QLineEdit *controller) {
    return controller ? controller->text() : QString();
}
QString text(const QPlainTextEdit *controller) {
    return controller ? controller->toPlainText() : QString();
}
QString text(const QTextEdit *controller) {
    return controller ? controller->toPlainText() : QString();
}

namespace {

// Fixed-point text of |value| with `decimals` decimals, grouped by three.
QString grouped(double value, int minDecimals, int maxDecimals, QChar group, QChar decimal) {
    // Rounds to maxDecimals. The sign is left out so that the grouping below counts digits only;
    // it returns in the last line.
    QString fixed = QString::number(std::fabs(value), 'f', maxDecimals);
    QString integer = fixed;
    QString fraction;
    if (const qsizetype dot = fixed.indexOf(QLatin1Char('.')); dot >= 0) {
        integer = fixed.left(dot);
        fraction = fixed.mid(dot + 1);
    }
    // Drops trailing zeros down to minDecimals: 12345.5 with 0 to 3 decimals starts as "500" and
    // ends as "5", while with exactly 2 the "50" stays.
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A separator goes before a digit when the digits from it to the end are a multiple of
        // three: in "12345" that is at i = 2, giving 12.345.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += group;
        out += integer.at(i);
    }
    if (!fraction.isEmpty())
        out += decimal + fraction;
    return value < 0 ? QLatin1Char('-') + out : out;
}

} // namespace

QString formatNumber(std::optional<double> value, DecimalType decimalType) {
    if (!value)
        return QString();
    // NaN and the infinities have no digits to group, so they come back as plain words without the
    // euro sign.
    if (!std::isfinite(*value))
        return doubleText(*value);
    QString formatted;
    switch (decimalType) {
    // Up to three decimals, none forced: in Italian style 1234.5678 gives €1.234,568 and 45 gives
    // €45. A locale starting with "en" swaps the two marks.
    case DecimalType::automatic: {
        // The default locale is Italian: "." groups, "," separates decimals.
        const bool english = defaultLocale().startsWith(QLatin1String("en"));
        formatted = grouped(*value, 0, 3, english ? QLatin1Char(',') : QLatin1Char('.'),
                            english ? QLatin1Char('.') : QLatin1Char(','));
        break;
    }
    case DecimalType::periodDecimal:
        formatted = grouped(*value, 2, 2, QLatin1Char(','), QLatin1Char('.'));
        break;
    case DecimalType::commaDecimal:
        formatted = grouped(*value, 2, 2, QLatin1Char('.'), QLatin1Char(','));
        break;
    }
    if (formatted.isEmpty())
        return doubleText(*value);
    return QStringLiteral("€") + formatted;
}

QString toCapitalization(const QString &text) {
    QStringList pieces = text.split(QLatin1Char(' '));
    for (QString &piece : pieces) {
        // A run of spaces splits into empty pieces; they stay in the list so that join puts the
        // spaces back. Letters after the first keep their case.
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(QLatin1Char(' '));
}

QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest text that reads back as the same double. Large values may come out with an
    // exponent, such as 1e+21, and those get no ".0".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString LatLng::toString() const {
    return QStringLiteral("LatLng(lat: %1, lng: %2)")
        .arg(doubleText(latitude), doubleText(longitude));
}

QString LatLng::serialize() const {
    return doubleText(latitude) + QLatin1Char(',') + doubleText(longitude);
}

size_t qHash(const LatLng &point, size_t seed) {
    // The sum ignores order, so (1, 2) and (2, 1) share a hash; equality tells them apart.
    return ::qHash(point.latitude, seed) + ::qHash(point.longitude, seed);
}

QString FFPlace::toString() const {
    return QStringLiteral(
               "FFPlace(latLng: %1, name: %2, address: %3, city: %4, state: %5, country: %6, "
               "zipCode: %7)")
        .arg(latLng.toString(), name, address, city, state, country, zipCode);
}

size_t qHash(const FFPlace &place, size_t seed) {
    // The position alone is enough for a valid hash, since equal places have equal positions;
    // different places at one point merely collide.
    return qHash(place.latLng, seed);
}

bool FFUploadedFile::operator==(const FFUploadedFile &other) const {
    // Compares buffer addresses: a copy of the struct shares its QByteArray data and is equal
    // until a write detaches one of them.
    return name == other.name && bytes.constData() == other.bytes.constData() &&
           bytes.size() == other.bytes.size() && height == other.height && width == other.width &&
           blurHash == other.blurHash && originalFilename == other.originalFilename;
}

namespace {
QString optionalText(const std::optional<double> &value) {
    return value ? doubleText(*value) : QStringLiteral("null");
}
} // namespace

QString FFUploadedFile::toString() const {
    return QStringLiteral(
               "FFUploadedFile(name: %1, bytes: %2, height: %3, width: %4, blurHash: %5, "
               "originalFilename: %6,)")
        .arg(name, QString::number(bytes.size()), optionalText(height), optionalText(width),
             blurHash.value_or(QStringLiteral("null")), originalFilename);
}

size_t qHash(const FFUploadedFile &file, size_t seed) {
    // Hashes the buffer address, in step with the equality operator. An absent height and a height
    // of -1 hash alike, which only costs a collision.
    return qHashMulti(seed, file.name, reinterpret_cast<quintptr>(file.bytes.constData()),
                      file.height.value_or(-1), file.width.value_or(-1),
                      file.blurHash.value_or(QString()), file.originalFilename);
}

} // namespace orv
