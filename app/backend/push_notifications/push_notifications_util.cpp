#include "backend/push_notifications/push_notifications_util.h"

#include "backend/push_notifications/serialization_util.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"

namespace orv {

namespace {

// How one parameter is read from the notification.
enum class Kind { Text, Int, DateTime, InfoUtenti, App2Menu, App2Ordini, Users, UsersRef };

struct ParamSpec {
    const char *name;
    Kind kind;
};

using Specs = std::vector<ParamSpec>;

// Where a document parameter is read from.
struct DocumentSource {
    QString collection;
    push::RecordRead read;
};

template <typename R> DocumentSource sourceOf() {
    return {R::collection().path(), push::recordRead<R>()};
}

QCoro::Task<core::Result<QVariant>> readParam(QJsonObject data, ParamSpec spec) {
    const QString name = QString::fromLatin1(spec.name);
    DocumentSource source;
    switch (spec.kind) {
    case Kind::Text:
        co_return push::getParameter(data, name, ParamType::String);
    case Kind::Int:
        co_return push::getParameter(data, name, ParamType::Int);
    case Kind::DateTime:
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
    if (!source.read)
        co_return QVariant();
    // The source is named before the await: g++ 12 destroys temporaries that own
    // memory inside co_await twice.
    co_return co_await push::getDocumentParameter(
        std::move(data), name, std::move(source.collection), std::move(source.read));
}

QCoro::Task<core::Result<ParameterData>> buildParameters(Specs specs, QJsonObject data) {
    ParameterData out;
    for (const ParamSpec &spec : specs) {
        core::Result<QVariant> value = co_await readParam(data, spec);
        if (!value.ok())
            co_return value.error();
        out.allParams.insert(QString::fromLatin1(spec.name), value.value());
    }
    co_return out;
}

ParameterBuilder builderOf(Specs specs) {
    return [specs = std::move(specs)](const QJsonObject &data) {
        return buildParameters(specs, data);
    };
}

QCoro::Task<core::Result<ParameterData>> noParameters(QJsonObject) {
    co_return ParameterData::none();
}

std::pair<QString, ParameterBuilder> entry(const char *page, Specs specs = {}) {
    return {QString::fromLatin1(page), builderOf(std::move(specs))};
}

std::vector<std::pair<QString, ParameterBuilder>> makeBuilders() {
    const Specs statoPagina{{"statoPagina", Kind::Int}};
    std::vector<std::pair<QString, ParameterBuilder>> map;
    map.push_back(entry("utenteLogin"));
    // Whatever the notification holds, the dish page opens without a dish to copy.
    map.emplace_back(QStringLiteral("ChefCreaPiattoV2"), &noParameters);
    map.push_back(entry("mensaOrdinaProdottoV2", {{"prodottoSelezionatoDaMenu", Kind::App2Menu}}));
    map.push_back(entry("mensaListaOrdiniV2"));
    map.push_back(entry("ChefListaOrdiniV2"));
    map.push_back(entry("ChefListaClientiV2"));
    map.push_back(entry("ChefPopUp", {{"ordineClienteGiornataDataMenu", Kind::DateTime},
                                      {"ordineClienteGiornataIdUser", Kind::Int},
                                      {"statoCarrello", Kind::Int},
                                      {"documentoListaUtenti", Kind::InfoUtenti},
                                      {"nomeUtente", Kind::Text}}));
    map.push_back(
        entry("mensaAnnullaOrdineV2", {{"prodottoSelezionatoDaListaOrdini", Kind::App2Ordini}}));
    map.push_back(entry("ChefModificaProdotto", {{"prodottoSelezionatoDaChef", Kind::App2Menu}}));
    map.push_back(entry("ChefMenuV2"));
    map.push_back(
        entry("HRCredenzialiUtenteV2", {{"infoUtenteHRModCredenziali", Kind::InfoUtenti}}));
    map.push_back(entry("utenteResetPasswordV2", statoPagina));
    map.push_back(entry("utenteCambioEmailV2", statoPagina));
    map.push_back(entry("timeQuadriPermessiV2"));
    map.push_back(entry("timeQuadriTimbratureV2"));
    map.push_back(entry("utentePrivacyV2", statoPagina));
    map.push_back(entry("timeQuadriFerieV2"));
    map.push_back(entry("sendGridEmail"));
    map.push_back(entry("listaPastiV2"));
    map.push_back(entry("HRGestioneUtenteV2", {{"infoUtentiHRGestDipendente", Kind::InfoUtenti}}));
    map.push_back(entry("HRabitudiniAlimentariV2", {{"utenteInfoHRDieta", Kind::InfoUtenti}}));
    map.push_back(entry("hRDipendentiSearchV2"));
    map.push_back(entry("HRConfermaQuadroV2", {{"ricevoUtente", Kind::InfoUtenti},
                                               {"ricevoQuadroRef", Kind::UsersRef},
                                               {"ricevoQuadro", Kind::Users}}));
    map.push_back(entry("HRConfermaResponsabileV2", {{"ricevoUtente", Kind::InfoUtenti},
                                                     {"ricevoResponsabileRef", Kind::UsersRef},
                                                     {"ricevoResponsabile", Kind::Users}}));
    map.push_back(entry("timeHRsettingV2"));
    map.push_back(entry("timeHRTimbratureV2"));
    map.push_back(entry("hRStaffTreeV2"));
    map.push_back(entry("utenteHomeV2"));
    map.push_back(entry("timeHomeV2"));
    map.push_back(entry("timeCalendarioV2"));
    map.push_back(entry("timeStoricoTimbratureV2"));
    map.push_back(entry("mensaHomeV2"));
    map.push_back(entry("utenteAbitudiniAlimentariV2"));
    map.push_back(entry("timeQuadriTrasferteV2"));
    map.push_back(entry("SibeChat"));
    map.push_back(entry("privacySibe"));
    map.push_back(entry("HRorariUtenteV2", {{"infoUtenteHRModCredenziali", Kind::InfoUtenti}}));
    map.push_back(entry("RsppHome2"));
    return map;
}

} // namespace

QMap<QString, QString> ParameterData::pathParameters() const {
    QMap<QString, QString> out;
    for (auto it = requiredParams.cbegin(); it != requiredParams.cend(); ++it) {
        if (it.value().isValid())
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

QVariantMap ParameterData::extra() const {
    QVariantMap out;
    for (auto it = allParams.cbegin(); it != allParams.cend(); ++it) {
        if (it.value().isValid())
            out.insert(it.key(), it.value());
    }
    return out;
}

const std::vector<std::pair<QString, ParameterBuilder>> &parametersBuilderMap() {
    static const std::vector<std::pair<QString, ParameterBuilder>> map = makeBuilders();
    return map;
}

const ParameterBuilder *parametersBuilderFor(const QString &pageName) {
    for (const auto &[name, builder] : parametersBuilderMap()) {
        if (name == pageName)
            return &builder;
    }
    return nullptr;
}

} // namespace orv
