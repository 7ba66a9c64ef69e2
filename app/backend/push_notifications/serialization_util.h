#pragma once

#include "platform/core/result.h"
#include "platform/db/path.h"
#include "tessel_flow/router/serialization_util.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Parameters of a notification's page: a JSON object instead of route texts.
namespace orv::push {

// The decoded `parameterData` of the message data: an empty object when it is
// absent, empty or not a JSON object (the last with a console line).
QJsonObject getInitialParameterData(const QVariantMap &data);

// One parameter of the type asked; an invalid QVariant ("none") when the name is
// missing or its value is of another kind (with a console line). A date-time is
// whole milliseconds since 1970 UTC, given in local time; a text is never read
// as a number or a flag. A DocumentReference must name a document directly in
// one of `collectionNamePath` ("users/abc").
QVariant getParameter(const QJsonObject &data, const QString &paramName, ParamType type,
                      const QStringList &collectionNamePath = {});

// The document a parameter names, when its value is "<collection>/<id>" in the
// expected collection with an id free of "/". Anything else is none, with a
// console line: a notification must not lead a page to another document.
std::optional<db::DocumentReference>
documentPathParameter(const QJsonObject &data, const QString &paramName, const QString &collection);

// Reads the document a parameter names (see documentPathParameter) once into a
// record: none when the name is missing or its path is refused; a failed read
// or conversion fails the result.
using RecordRead = std::function<QCoro::Task<core::Result<QVariant>>(db::DocumentReference)>;
QCoro::Task<core::Result<QVariant>> getDocumentParameter(QJsonObject data, QString paramName,
                                                         QString collection, RecordRead read);

template <typename R> RecordRead recordRead() {
    return [](db::DocumentReference reference) -> QCoro::Task<core::Result<QVariant>> {
        const core::Result<R> record = co_await R::getDocumentOnce(reference);
        if (!record.ok())
            co_return record.error();
        co_return QVariant::fromValue(record.value());
    };
}

} // namespace orv::push
