#pragma once

#include "tessel_flow/utils/date_time_range.h"

#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace orv {

// The kinds of page parameter, in their fixed order.
enum class ParamType {
    Int,
    Double,
    String,
    Bool,
    DateTime,
    DateRange,
    LatLng,
    Colour,
    FFPlace,
    FFUploadedFile,
    Json,
    Document,
    DocumentReference,
    Struct,
    EnumValue,
};

// The text form of a page parameter; nothing for an absent value or a value of
// the wrong kind (the latter with a console line).
std::optional<QString> serializeParam(const QVariant &param, ParamType paramType);

// Reads a page parameter back from its text form; an invalid QVariant is
// "nothing". `collectionNamePath` names the collections of a DocumentReference
// path; `enumType` is the enumeration an EnumValue is read into.
QVariant deserializeParam(const QString &param, ParamType paramType,
                          const QStringList &collectionNamePath = {}, QMetaType enumType = {});

// Query parameters without the absent ones.
QMap<QString, QString> withoutNulls(const QMap<QString, std::optional<QString>> &params);

// The ids along a document path ("a/x/b/y" gives "x|y"); the form of a
// DocumentReference parameter.
QString documentPathToParam(const QString &path);

// The document path that a DocumentReference text names within the given
// collections ("abc" in users gives "users/abc"). Nothing when an id is empty
// or holds "/": such a text could name a document of another collection.
std::optional<QString> paramToDocumentPath(const QString &param,
                                           const QStringList &collectionNamePath);

// A DocumentReference parameter is a db::DocumentReference. Value types of the
// data model (records, structs, enumerations) are taught to the parameter code
// by registration, keyed by their QMetaType.
namespace param_types {

// A record type: the path of the document it was read from.
void registerDocument(QMetaType type, std::function<QString(const QVariant &)> pathOf);
// A data structure: its own serialised text.
void registerStruct(QMetaType type, std::function<QString(const QVariant &)> serialize);
// An enumeration: the name of a value, and the value of a name.
void registerEnum(QMetaType type, std::function<QString(const QVariant &)> nameOf,
                  std::function<QVariant(const QString &name)> fromName);

template <typename Record> void registerDocument() {
    registerDocument(QMetaType::fromType<Record>(), [](const QVariant &v) {
        return static_cast<const Record *>(v.constData())->reference().path();
    });
}

template <typename S> void registerStruct() {
    registerStruct(QMetaType::fromType<S>(), [](const QVariant &v) {
        return static_cast<const S *>(v.constData())->serialize();
    });
}

template <typename E, typename NameOf, typename FromName>
void registerEnum(NameOf nameOf, FromName fromName) {
    registerEnum(
        QMetaType::fromType<E>(),
        [nameOf](const QVariant &v) {
            return QString(nameOf(*static_cast<const E *>(v.constData())));
        },
        [fromName](const QString &name) -> QVariant {
            std::optional<E> e = fromName(name);
            if (!e)
                return {};
            return QVariant::fromValue(*e);
        });
}

} // namespace param_types

} // namespace orv
