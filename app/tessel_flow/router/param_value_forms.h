#pragma once

// Text forms of the parameter kinds that need more than a one-liner. Readers
// throw ParamFormError for a text they cannot read; the public functions of
// serialization_util turn that into a console line and an absent value.

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace orv {

struct ParamFormError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwParamFormError(const QString &message);

// A floating-point number as the rest of the system writes it ("2.0", "2.5").
QString dartDoubleText(double value);
// Optional sign and decimal digits only; nothing otherwise (or on overflow).
std::optional<qint64> parseWholeNumber(const QString &text);
std::optional<double> parseDecimal(const QString &text);

// The JSON text of any value with a JSON form (throws for one without).
QString jsonText(const QVariant &value);
QJsonValue parseJsonText(const QString &text);

QString serializeLatLngParam(const QVariant &value);
QVariant deserializeLatLngParam(const QString &text);
QString serializePlaceParam(const QVariant &value);
QVariant deserializePlaceParam(const QString &text);
QString serializeUploadedFileParam(const QVariant &value);
QVariant deserializeUploadedFileParam(const QString &text);

} // namespace orv
