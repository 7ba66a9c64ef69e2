#pragma once

#include "tessel_flow/router/serialization_util.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <type_traits>

namespace orv {

// One navigation: the route it opened and what it brought along.
struct RouterState {
    QString name; // the route's name; empty for the error page
    QString path;
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> queryParameters;
    QVariantMap extra; // objects passed alongside, by parameter name
    bool pushed = false;
    quint64 pageKey = 0;

    // The path with its query, as a location.
    QString uri() const;
};

// Loads the record a document parameter's text names; an invalid QVariant
// when there is none.
using DocumentLoader = std::function<QCoro::Task<QVariant>(QString text)>;

// Reads one document given its path and builds its record; an invalid QVariant
// when it cannot.
using RecordReader = std::function<QCoro::Task<QVariant>(QString path)>;

// The loader of a document parameter in the named collections: the text is
// read as a DocumentReference of those collections (never anything else).
DocumentLoader getDoc(QStringList collectionNamePath, RecordReader readRecord);

// The parameters of one navigation.
class FFParameters {
public:
    explicit FFParameters(RouterState state, QMap<QString, DocumentLoader> documentLoaders = {});

    const RouterState &routerState() const { return m_state; }
    const QVariantMap &loadedValues() const { return m_loadedValues; }

    // Path parameters, then query parameters, then extra data; a later source
    // replaces an entry of the same name.
    QVariantMap sources() const;

    bool isAsyncParam(const QString &name, const QVariant &value) const;
    bool hasFutures() const;
    // Loads every document parameter that arrived as text; true when each
    // load gave a record.
    QCoro::Task<bool> completeFutures();

    // The value for the page, or an invalid QVariant.
    QVariant getParam(const QString &paramName, ParamType type,
                      const QStringList &collectionNamePath = {}, QMetaType enumType = {}) const;

    // The same, typed; a value of another type counts as absent.
    template <typename T>
    std::optional<T> getParam(const QString &paramName, ParamType type,
                              const QStringList &collectionNamePath = {}) const {
        QMetaType enumType;
        if constexpr (std::is_enum_v<T>)
            enumType = QMetaType::fromType<T>();
        const QVariant v = getParam(paramName, type, collectionNamePath, enumType);
        if (!v.isValid())
            return std::nullopt;
        if (v.metaType() == QMetaType::fromType<T>())
            return *static_cast<const T *>(v.constData());
        if constexpr (std::is_arithmetic_v<T>) {
            if (v.canConvert<T>())
                return v.value<T>();
        }
        return std::nullopt;
    }

private:
    RouterState m_state;
    QMap<QString, DocumentLoader> m_documentLoaders;
    QVariantMap m_loadedValues;
};

} // namespace orv
