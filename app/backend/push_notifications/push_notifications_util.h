#pragma once

#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

namespace orv {

// What a page's parameter builder gives: the path parameters and all
// parameters; an invalid QVariant stands for "none".
struct ParameterData {
    QMap<QString, QVariant> requiredParams;
    QVariantMap allParams;

    // The path parameters without the absent ones, as texts.
    QMap<QString, QString> pathParameters() const;
    // Every parameter without the absent ones: the route's extra object, whose
    // values the page takes as they are.
    QVariantMap extra() const;

    // Both maps empty.
    static ParameterData none() { return {}; }
};

using ParameterBuilder =
    std::function<QCoro::Task<core::Result<ParameterData>>(const QJsonObject &)>;

// The pages a notification may open (those of the route table that say so, in
// its order), with the builder of each one's parameters.
const std::vector<std::pair<QString, ParameterBuilder>> &parametersBuilderMap();
// The builder of a page; nullptr when a notification may not open it.
const ParameterBuilder *parametersBuilderFor(const QString &pageName);

} // namespace orv
