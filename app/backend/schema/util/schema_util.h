#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orv {

// A stored value that a record or a conversion cannot read. Thrown while a record is built and
// turned into a failed result (or a skipped document) at the edge of the data layer.
class RecordReadError : public std::runtime_error {
public:
    explicit RecordReadError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

namespace schema {

// Short description of a value for error messages and the text form of records.
QString describeValue(const QVariant &value);

// An explicit null or a missing value: both read as absent.
bool isNullValue(const QVariant &value);
bool isNumberValue(const QVariant &value);

// The numeric casts records use: absent stays absent; a whole number wanted from a decimal
// must have no fraction; anything that is not a number fails.
std::optional<qint64> castToWhole(const QVariant &value);
std::optional<double> castToDecimal(const QVariant &value);

template <typename T> std::optional<T> castElement(const QVariant &value) {
    if (isNullValue(value))
        return std::nullopt;
    if constexpr (std::is_same_v<T, qint64>) {
        return castToWhole(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return castToDecimal(value);
    } else {
        if (value.metaType() != QMetaType::fromType<T>())
            throw RecordReadError(QStringLiteral("expected %1, found %2")
                                      .arg(QString::fromLatin1(QMetaType::fromType<T>().name()),
                                           describeValue(value)));
        return value.value<T>();
    }
}

} // namespace schema

// A stored list read as a list of T: absent when the value is not a list; every element is cast
// to T and must be present, else the whole read fails.
template <typename T> std::optional<QList<T>> getDataList(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    QList<T> out;
    const QVariantList list = value.toList();
    out.reserve(list.size());
    for (const QVariant &element : list) {
        std::optional<T> cast = schema::castElement<T>(element);
        if (!cast)
            throw RecordReadError(QStringLiteral("list holds an absent element"));
        out.append(std::move(*cast));
    }
    return out;
}

// Runs a step and turns any failure into an absent result, telling the reporter (when given)
// what went wrong. A step may return a plain value, an optional or a core Result-like value
// (ok()/value()/error().message).
template <typename F>
auto safeGet(F &&step, const std::function<void(const QString &)> &reporter = {}) {
    using R = std::invoke_result_t<F>;
    if constexpr (requires(R r) {
                      { r.ok() } -> std::convertible_to<bool>;
                      r.value();
                      r.error().message;
                  }) {
        using V = std::decay_t<decltype(std::declval<R>().value())>;
        std::optional<V> out;
        try {
            R r = step();
            if (r.ok())
                out = std::move(r).value();
            else if (reporter)
                reporter(r.error().message);
        } catch (const RecordReadError &e) {
            if (reporter)
                reporter(e.message());
        } catch (const std::exception &e) {
            if (reporter)
                reporter(QString::fromStdString(e.what()));
        }
        return out;
    } else {
        std::optional<R> out;
        try {
            out = step();
        } catch (const RecordReadError &e) {
            if (reporter)
                reporter(e.message());
        } catch (const std::exception &e) {
            if (reporter)
                reporter(QString::fromStdString(e.what()));
        }
        return out;
    }
}

} // namespace orv
