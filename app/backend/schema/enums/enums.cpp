/*
 * Turns enumeration values into their names, for a known type or for one wrapped in a QVariant, by
 * way of the meta data that Q_ENUM registers.
 */
#include "backend/schema/enums/enums.h"

#include <QMetaType>

namespace orv {

QString toString(Taglie value) {
    return QStringLiteral("Taglie.") + enumName(value);
}

std::optional<QString> enumNameOfVariant(const QVariant &value) {
    const QMetaType type = value.metaType();
    if (!(type.flags() & QMetaType::IsEnumeration))
        return std::nullopt;
    // For an enumeration this is the meta object of the enclosing class.
    const QMetaObject *meta = type.metaObject();
    if (!meta)
        return std::nullopt;
    // The type name is qualified, while indexOfEnumerator() takes the bare one:
    // "orv::EnumsMeta::Taglie" is cut to "Taglie".
    QByteArray name(type.name());
    const int sep = name.lastIndexOf("::");
    if (sep >= 0)
        name = name.mid(sep + 2);
    const int index = meta->indexOfEnumerator(name.constData());
    if (index < 0)
        return std::nullopt;
    // Enumerations are stored in a QVariant with their own size; read the underlying int.
    int raw = 0;
    if (!QMetaType::convert(type, value.constData(), QMetaType::fromType<int>(), &raw))
        return std::nullopt;
    const char *key = meta->enumerator(index).valueToKey(raw);
    // Null when no enumerator has the number, such as 7 cast to Taglie.
    if (!key)
        return std::nullopt;
    return QString::fromLatin1(key);
}

} // namespace orv
