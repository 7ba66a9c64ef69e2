#pragma once

#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <optional>
#include <type_traits>

namespace orv {

// Holds the meta data of the stored enumerations, so that a value inside a QVariant can be
// written by its name without knowing its type.
class EnumsMeta {
    Q_GADGET
public:
    enum class Taglie { S, M, L, XL };
    Q_ENUM(Taglie)
};

using Taglie = EnumsMeta::Taglie;

// The name of a value as stored ("S", "M", "L", "XL").
template <typename E> QString enumName(E value) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

// Text form: the type's name, "." and the value's name ("Taglie.XL").
QString toString(Taglie value);

// All values of an enumeration, in declaration order.
template <typename E> QList<E> enumValues() {
    QList<E> out;
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i)
        out.append(static_cast<E>(meta.value(i)));
    return out;
}

// The first value of the list whose name equals the text, or absent.
template <typename E>
std::optional<E> deserializeFromList(const QList<E> &values, const QString &text) {
    for (E v : values) {
        if (enumName(v) == text)
            return v;
    }
    return std::nullopt;
}

// The value whose stored name equals the text exactly (case matters, no
// qualified "Taglie::XL"); absent for any other text or any other type.
template <typename E> std::optional<E> deserializeEnum(const QString &text) {
    if constexpr (std::is_same_v<E, Taglie>)
        return deserializeFromList(enumValues<E>(), text);
    else
        return std::nullopt;
}

// For a QVariant holding a value of any enumeration of EnumsMeta: its stored name.
std::optional<QString> enumNameOfVariant(const QVariant &value);

} // namespace orv
