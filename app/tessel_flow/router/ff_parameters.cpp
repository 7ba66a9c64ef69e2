/*
 * Gathers the parameters of one navigation and turns them into values for the page. Text that
 * names a document is loaded by completeFutures(), which keeps the records in m_loadedValues;
 * getParam() looks there first and then in the raw sources. Called before the loading is done,
 * getParam() therefore works from the raw text.
 */
#include "tessel_flow/router/ff_parameters.h"

#include "platform/core/cancelled.h"

#include <QUrlQuery>

#include <exception>
#include <vector>

namespace orv {

QString RouterState::uri() const {
    if (queryParameters.isEmpty())
        return path;
    // Path parameters and extra objects are left out. The map is sorted by key, so {b: 2, a: 1} on
    // "/x" gives "/x?a=1&b=2".
    QUrlQuery query;
    for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

DocumentLoader getDoc(QStringList collectionNamePath, RecordReader readRecord) {
    return [collectionNamePath = std::move(collectionNamePath),
            readRecord = std::move(readRecord)](QString text) -> QCoro::Task<QVariant> {
        // Text that gives no path in these collections ends as an invalid value, without a read.
        const auto path = paramToDocumentPath(text, collectionNamePath);
        if (!path || !readRecord)
            co_return QVariant();
        co_return co_await readRecord(*path);
    };
}

FFParameters::FFParameters(RouterState state, QMap<QString, DocumentLoader> documentLoaders)
    : m_state(std::move(state))
    , m_documentLoaders(std::move(documentLoaders)) {}

QVariantMap FFParameters::sources() const {
    QVariantMap all;
    for (auto it = m_state.pathParameters.cbegin(); it != m_state.pathParameters.cend(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = m_state.queryParameters.cbegin(); it != m_state.queryParameters.cend(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = m_state.extra.cbegin(); it != m_state.extra.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

// A record passed as an object in extra is not text, so it is used as it is and not loaded again.
bool FFParameters::isAsyncParam(const QString &name, const QVariant &value) const {
    return m_documentLoaders.contains(name) && value.metaType().id() == QMetaType::QString;
}

bool FFParameters::hasFutures() const {
    const QVariantMap all = sources();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (isAsyncParam(it.key(), it.value()))
            return true;
    }
    return false;
}

QCoro::Task<bool> FFParameters::completeFutures() {
    const QVariantMap all = sources();
    std::vector<std::pair<QString, QCoro::Task<QVariant>>> loads;
    // Every load starts before the first one is awaited.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // value() returns a temporary copy of the loader, gone after this statement: a loader must
        // finish with its captures before it first suspends, as getDoc()'s does.
        if (isAsyncParam(it.key(), it.value()))
            loads.emplace_back(it.key(), m_documentLoaders.value(it.key())(it.value().toString()));
    }
    bool allLoaded = true;
    for (auto &[name, task] : loads) {
        QVariant record;
        try {
            record = co_await task;
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error loading parameter %1: %2")
                                        .arg(name, QString::fromStdString(e.what()));
        } catch (const core::Cancelled &) {
            // Cancellation ends the whole wait, while other failures only leave their own record
            // missing and let the remaining loads be collected.
            throw;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Error loading parameter %1").arg(name);
        }
        if (record.isValid() && !record.isNull())
            m_loadedValues.insert(name, record);
        else
            allLoaded = false;
    }
    co_return allLoaded;
}

QVariant FFParameters::getParam(const QString &paramName, ParamType type,
                                const QStringList &collectionNamePath, QMetaType enumType) const {
    if (m_loadedValues.contains(paramName))
        return m_loadedValues.value(paramName);
    const QVariantMap all = sources();
    if (!all.contains(paramName))
        return {};
    const QVariant value = all.value(paramName);
    // Only text needs decoding; objects from extra go back unchanged, whatever type was asked for.
    if (value.metaType().id() != QMetaType::QString)
        return value;
    return deserializeParam(value.toString(), type, collectionNamePath, enumType);
}

} // namespace orv
