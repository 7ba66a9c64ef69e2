/*
 * Gives each page a notification may open a builder that reads the page's parameters from the
 * notification's data. The list is made once from the route table. A builder holds its route's
 * parameter specs and runs buildParameters(), which awaits readParam() for one spec after another
 * and collects the values in a ParameterData.
 */
#include "backend/push_notifications/push_notifications_util.h"

#include "backend/push_notifications/serialization_util.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "tessel_flow/router/rotte.h"

namespace orv {

namespace {

using Kind = TipoParametroNotifica;
using Specs = QList<ParametroNotifica>;

// Where a document parameter is read from.
struct DocumentSource {
    QString collection;
    push::RecordRead read;
};

// Pairs a record type's collection path with its reader, so that the switch in readParam() only
// has to name the type.
template <typename R> DocumentSource sourceOf() {
    return {R::collection().path(), push::recordRead<R>()};
}

// Plain values and references are answered inside the switch; the record kinds only choose a
// source there and share the document read at the end.
QCoro::Task<core::Result<QVariant>> readParam(QJsonObject data, ParametroNotifica spec) {
    const QString name = spec.nome;
    DocumentSource source;
    switch (spec.tipo) {
    case Kind::Testo:
        co_return push::getParameter(data, name, ParamType::String);
    case Kind::Intero:
        co_return push::getParameter(data, name, ParamType::Int);
    case Kind::DataOra:
        co_return push::getParameter(data, name, ParamType::DateTime);
    case Kind::UsersRef:
        co_return push::getParameter(data, name, ParamType::DocumentReference,
                                     QStringList{UsersRecord::collection().path()});
    case Kind::InfoUtenti:
        source = sourceOf<InfoUtentiRecord>();
        break;
    case Kind::App2Menu:
        source = sourceOf<App2MenuRecord>();
        break;
    case Kind::App2Ordini:
        source = sourceOf<App2OrdiniRecord>();
        break;
    case Kind::Users:
        source = sourceOf<UsersRecord>();
        break;
    }
    // A kind that matches no case leaves the source empty and gives an invalid value, not an
    // error.
    if (!source.read)
        co_return QVariant();
    // The source is named before the await: g++ 12 destroys temporaries that own
    // memory inside co_await twice.
    co_return co_await push::getDocumentParameter(
        std::move(data), name, std::move(source.collection), std::move(source.read));
}

// Both arguments are taken by value, so the coroutine owns them across its awaits. The first
// failure ends the build: if the second of three specs fails, the third is not read and the first
// value is discarded.
QCoro::Task<core::Result<ParameterData>> buildParameters(Specs specs, QJsonObject data) {
    ParameterData out;
    for (const ParametroNotifica &spec : specs) {
        core::Result<QVariant> value = co_await readParam(data, spec);
        if (!value.ok())
            co_return value.error();
        // Invalid values are stored too; extra() leaves them out.
        out.allParams.insert(spec.nome, value.value());
    }
    co_return out;
}

ParameterBuilder builderOf(Specs specs) {
    return [specs = std::move(specs)](const QJsonObject &data) {
        return buildParameters(specs, data);
    };
}

// The pages of the route table a notification may open, in its order.
std::vector<std::pair<QString, ParameterBuilder>> makeBuilders() {
    std::vector<std::pair<QString, ParameterBuilder>> map;
    for (const DescrizioneRotta &route : tabellaRotte()) {
        if (route.apribileDaNotifica)
            map.emplace_back(route.nome, builderOf(route.parametriNotifica));
    }
    return map;
}

} // namespace

QMap<QString, QString> ParameterData::pathParameters() const {
    QMap<QString, QString> out;
    for (auto it = requiredParams.cbegin(); it != requiredParams.cend(); ++it) {
        // Path parameters are text, so a valid 12 becomes "12", while an invalid value gets no
        // entry.
        if (it.value().isValid())
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

QVariantMap ParameterData::extra() const {
    QVariantMap out;
    for (auto it = allParams.cbegin(); it != allParams.cend(); ++it) {
        // Values keep their type here, unlike in pathParameters().
        if (it.value().isValid())
            out.insert(it.key(), it.value());
    }
    return out;
}

const std::vector<std::pair<QString, ParameterBuilder>> &parametersBuilderMap() {
    // Filled on the first call and constant afterwards, so the pointers parametersBuilderFor()
    // returns stay valid.
    static const std::vector<std::pair<QString, ParameterBuilder>> map = makeBuilders();
    return map;
}

const ParameterBuilder *parametersBuilderFor(const QString &pageName) {
    for (const auto &[name, builder] : parametersBuilderMap()) {
        // The match is exact and case-sensitive, and the first entry wins; a page not open to
        // notifications gives null.
        if (name == pageName)
            return &builder;
    }
    return nullptr;
}

} // namespace orv
