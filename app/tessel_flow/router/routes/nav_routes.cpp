#include "tessel_flow/router/routes/nav_routes.h"

#include "amministrazione/aggiornamenti_normativi_page.h"
#include "amministrazione/crea_azienda_page.h"
#include "amministrazione/gestione_abbonamenti_page.h"
#include "amministrazione/gestione_cucine_page.h"
#include "amministrazione/gestione_incarichi_page.h"
#include "amministrazione/gestione_liste_page.h"
#include "amministrazione/hr_conferma_quadro_v2_widget.h"
#include "amministrazione/hr_conferma_responsabile_v2_widget.h"
#include "amministrazione/hr_credenziali_utente_v2_widget.h"
#include "amministrazione/hr_dipendenti_search_v2_widget.h"
#include "amministrazione/hr_gestione_utente_v2_widget.h"
#include "amministrazione/hr_orari_utente_v2_widget.h"
#include "amministrazione/hr_staff_tree_v2_widget.h"
#include "amministrazione/lista_pasti_v2_widget.h"
#include "amministrazione/time_hr_setting_v2_widget.h"
#include "amministrazione/time_hr_timbrature_v2_widget.h"
#include "backend/firestore.h"
#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/enums/enums.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"
#include "backend/schema/users_record.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "cucina_operatori/chef_crea_piatto_v2_widget.h"
#include "cucina_operatori/chef_lista_clienti_v2_widget.h"
#include "cucina_operatori/chef_lista_ordini_v2_widget.h"
#include "cucina_operatori/chef_menu_v2_widget.h"
#include "cucina_operatori/chef_modifica_prodotto_widget.h"
#include "cucina_operatori/chef_pop_up_widget.h"
#include "cucina_utenti/hr_abitudini_alimentari_v2_widget.h"
#include "cucina_utenti/mensa_annulla_ordine_v2_widget.h"
#include "cucina_utenti/mensa_home_v2_widget.h"
#include "cucina_utenti/mensa_lista_ordini_v2_widget.h"
#include "cucina_utenti/mensa_ordina_prodotto_v2_widget.h"
#include "cucina_utenti/utente_abitudini_alimentari_v2_widget.h"
#include "rspp/archivista/revisione_archivista_page.h"
#include "rspp/profilo/profilo_azienda_page.h"
#include "rspp/rspp_home2_widget.h"
#include "sibe_chat/privacy_sibe_widget.h"
#include "sibe_chat/sibe_chat_widget.h"
#include "time_quadri/assenze_page.h"
#include "time_quadri/time_quadri_ferie_v2_widget.h"
#include "time_quadri/time_quadri_permessi_v2_widget.h"
#include "time_quadri/time_quadri_timbrature_v2_widget.h"
#include "time_quadri/time_quadri_trasferte_v2_widget.h"
#include "time_utenti/time_calendario_v2_widget.h"
#include "time_utenti/time_home_v2_widget.h"
#include "time_utenti/time_storico_timbrature_v2_widget.h"
#include "utente_profilo/miei_documenti_page.h"
#include "utente_profilo/send_grid_email_widget.h"
#include "utente_profilo/utente_cambio_email_v2_widget.h"
#include "utente_profilo/utente_home_v2_widget.h"
#include "utente_profilo/utente_login_widget.h"
#include "utente_profilo/utente_privacy_v2_widget.h"
#include "utente_profilo/utente_reset_password_v2_widget.h"

namespace orv {

namespace {

const QStringList kUsers{QStringLiteral("users")};
const QStringList kInfoUtenti{QStringLiteral("infoUtenti")};
const QStringList kApp2Menu{QStringLiteral("app2Menu")};
const QStringList kApp2Ordini{QStringLiteral("app2Ordini")};
const QStringList kApp2Carrello{QStringLiteral("app2Carrello")};

// Reads one record of type R once; nothing when it is missing or unreadable.
template <typename R> RecordReader recordReader() {
    return [](QString path) -> QCoro::Task<QVariant> {
        if (!hasFirestore())
            co_return QVariant();
        const core::Result<R> record = co_await R::getDocumentOnce(db::DocumentReference(path));
        if (!record.ok()) {
            qWarning().noquote() << QStringLiteral("Error loading parameter document %1: %2")
                                        .arg(path, record.error().message);
            co_return QVariant();
        }
        co_return QVariant::fromValue(record.value());
    };
}

template <typename R> DocumentLoader loaderOf(const QStringList &collections) {
    return getDoc(collections, recordReader<R>());
}

template <typename W> FFRoute simpleRoute(const char *name, const char *path) {
    FFRoute route;
    route.name = QString::fromLatin1(name);
    route.path = QString::fromLatin1(path);
    route.builder = [](FFParameters &) -> QWidget * { return new W(); };
    return route;
}

FFRoute route(const char *name, const char *path, std::function<QWidget *(FFParameters &)> builder,
              QMap<QString, DocumentLoader> documentLoaders = {}) {
    FFRoute r;
    r.name = QString::fromLatin1(name);
    r.path = QString::fromLatin1(path);
    r.builder = std::move(builder);
    r.documentLoaders = std::move(documentLoaders);
    return r;
}

// "/" and the error page: the time home page when signed in, else login.
FFRoute signInDecision(AppStateNotifier *notifier) {
    FFRoute r;
    r.name = QStringLiteral("_initialize");
    r.path = QStringLiteral("/");
    r.requireAuth = false;
    r.followsSignIn = true;
    r.builder = [notifier](FFParameters &) -> QWidget * {
        // A user held on the privacy notice finds it here too.
        if (notifier && notifier->loggedIn())
            return informativaObbligata() ? static_cast<QWidget *>(new UtentePrivacyV2Widget())
                                          : new TimeHomeV2Widget();
        return new UtenteLoginWidget();
    };
    return r;
}

template <typename R> std::optional<R> doc(FFParameters &p, const char *name) {
    return p.getParam<R>(QString::fromLatin1(name), ParamType::Document);
}

std::optional<db::DocumentReference> usersRef(FFParameters &p, const char *name) {
    return p.getParam<db::DocumentReference>(QString::fromLatin1(name),
                                             ParamType::DocumentReference, kUsers);
}

std::optional<QString> text(FFParameters &p, const char *name) {
    return p.getParam<QString>(QString::fromLatin1(name), ParamType::String);
}

} // namespace

void registerParamTypes() {
    param_types::registerDocument<UsersRecord>();
    param_types::registerDocument<InfoUtentiRecord>();
    param_types::registerDocument<App2MenuRecord>();
    param_types::registerDocument<App2OrdiniRecord>();
    param_types::registerStruct<PausaPranzoEffettivaStruct>();
    param_types::registerEnum<Taglie>(
        [](Taglie t) { return enumName(t); },
        [](const QString &name) { return deserializeEnum<Taglie>(name); });
}

QList<FFRoute> routeTable(AppStateNotifier *notifier) {
    QList<FFRoute> routes;
    routes << signInDecision(notifier);

    FFRoute login = simpleRoute<UtenteLoginWidget>("utenteLogin", "/utenteLogin");
    login.requireAuth = false;
    routes << login;

    routes << route("ChefCreaPiattoV2", "/ChefCreaPiattoV2",
                    [](FFParameters &p) {
                        return new ChefCreaPiattoV2Widget(
                            doc<App2MenuRecord>(p, "piattoDaDuplicare"));
                    },
                    {{QStringLiteral("piattoDaDuplicare"), loaderOf<App2MenuRecord>(kApp2Menu)}});
    routes << route(
        "mensaOrdinaProdottoV2", "/mensaOrdinaProdottoV2",
        [](FFParameters &p) {
            return new MensaOrdinaProdottoV2Widget(
                doc<App2MenuRecord>(p, "prodottoSelezionatoDaMenu"));
        },
        {{QStringLiteral("prodottoSelezionatoDaMenu"), loaderOf<App2MenuRecord>(kApp2Menu)}});
    routes << simpleRoute<MensaListaOrdiniV2Widget>("mensaListaOrdiniV2", "/mensaListaOrdiniV2");
    routes << simpleRoute<ChefListaOrdiniV2Widget>("ChefListaOrdiniV2", "/ChefListaOrdiniV2");
    routes << simpleRoute<ChefListaClientiV2Widget>("ChefListaClientiV2", "/ChefListaClientiV2");
    routes << route(
        "ChefPopUp", "/ChefPopUp",
        [](FFParameters &p) {
            return new ChefPopUpWidget(
                p.getParam<QDateTime>(QStringLiteral("ordineClienteGiornataDataMenu"),
                                      ParamType::DateTime),
                p.getParam<qint64>(QStringLiteral("ordineClienteGiornataIdUser"), ParamType::Int),
                text(p, "nomeUtente"), doc<App2CarrelloRecord>(p, "carrelloCliente"));
        },
        // The page does not take this record: bringing it only delays the second build.
        {{QStringLiteral("documentoListaUtenti"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
         {QStringLiteral("carrelloCliente"), loaderOf<App2CarrelloRecord>(kApp2Carrello)}});
    routes << route("mensaAnnullaOrdineV2", "/mensaAnnullaOrdineV2",
                    [](FFParameters &p) {
                        return new MensaAnnullaOrdineV2Widget(
                            doc<App2OrdiniRecord>(p, "prodottoSelezionatoDaListaOrdini"));
                    },
                    {{QStringLiteral("prodottoSelezionatoDaListaOrdini"),
                      loaderOf<App2OrdiniRecord>(kApp2Ordini)}});
    routes << route(
        "ChefModificaProdotto", "/ChefModificaProdotto",
        [](FFParameters &p) {
            return new ChefModificaProdottoWidget(
                doc<App2MenuRecord>(p, "prodottoSelezionatoDaChef"));
        },
        {{QStringLiteral("prodottoSelezionatoDaChef"), loaderOf<App2MenuRecord>(kApp2Menu)}});
    routes << simpleRoute<ChefMenuV2Widget>("ChefMenuV2", "/ChefMenuV2");
    routes << route(
        "HRCredenzialiUtenteV2", "/HRCredenzialiUtenteV2",
        [](FFParameters &p) {
            return new HRCredenzialiUtenteV2Widget(
                doc<InfoUtentiRecord>(p, "infoUtenteHRModCredenziali"));
        },
        {{QStringLiteral("infoUtenteHRModCredenziali"), loaderOf<InfoUtentiRecord>(kInfoUtenti)}});

    FFRoute reset =
        simpleRoute<UtenteResetPasswordV2Widget>("utenteResetPasswordV2", "/utenteResetPasswordV2");
    reset.requireAuth = false;
    routes << reset;

    routes << simpleRoute<UtenteCambioEmailV2Widget>("utenteCambioEmailV2", "/utenteCambioEmailV2");
    routes << simpleRoute<TimeQuadriPermessiV2Widget>("timeQuadriPermessiV2",
                                                      "/timeQuadriPermessiV2");
    routes << simpleRoute<TimeQuadriTimbratureV2Widget>("timeQuadriTimbratureV2",
                                                        "/timeQuadriTimbratureV2");
    routes << simpleRoute<UtentePrivacyV2Widget>("utentePrivacyV2", "/utentePrivacyV2");
    routes << simpleRoute<TimeQuadriFerieV2Widget>("timeQuadriFerieV2", "/timeQuadriFerieV2");
    routes << simpleRoute<SendGridEmailWidget>("sendGridEmail", "/TestSendGridEmail");
    routes << simpleRoute<ListaPastiV2Widget>("listaPastiV2", "/listaPastiV2");
    routes << route(
        "HRGestioneUtenteV2", "/HRGestioneUtenteV2",
        [](FFParameters &p) {
            return new HRGestioneUtenteV2Widget(
                doc<InfoUtentiRecord>(p, "infoUtentiHRGestDipendente"));
        },
        {{QStringLiteral("infoUtentiHRGestDipendente"), loaderOf<InfoUtentiRecord>(kInfoUtenti)}});
    routes << route(
        "HRabitudiniAlimentariV2", "/HRabitudiniAlimentariV2",
        [](FFParameters &p) {
            return new HRabitudiniAlimentariV2Widget(doc<InfoUtentiRecord>(p, "utenteInfoHRDieta"));
        },
        {{QStringLiteral("utenteInfoHRDieta"), loaderOf<InfoUtentiRecord>(kInfoUtenti)}});
    routes << simpleRoute<HRDipendentiSearchV2Widget>("hRDipendentiSearchV2",
                                                      "/hRDipendentiSearchV2");
    routes << route("HRConfermaQuadroV2", "/HRConfermaQuadroV2",
                    [](FFParameters &p) {
                        return new HRConfermaQuadroV2Widget(
                            doc<InfoUtentiRecord>(p, "ricevoUtente"),
                            usersRef(p, "ricevoQuadroRef"), doc<UsersRecord>(p, "ricevoQuadro"));
                    },
                    {{QStringLiteral("ricevoUtente"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
                     {QStringLiteral("ricevoQuadro"), loaderOf<UsersRecord>(kUsers)}});
    routes << route("HRConfermaResponsabileV2", "/HRConfermaResponsabileV2",
                    [](FFParameters &p) {
                        return new HRConfermaResponsabileV2Widget(
                            doc<InfoUtentiRecord>(p, "ricevoUtente"),
                            usersRef(p, "ricevoResponsabileRef"),
                            doc<UsersRecord>(p, "ricevoResponsabile"));
                    },
                    {{QStringLiteral("ricevoUtente"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
                     {QStringLiteral("ricevoResponsabile"), loaderOf<UsersRecord>(kUsers)}});
    routes << simpleRoute<TimeHRsettingV2Widget>("timeHRsettingV2", "/timeHRsettingV2");
    routes << simpleRoute<TimeHRTimbratureV2Widget>("timeHRTimbratureV2", "/timeHRTimbratureV2");
    routes << simpleRoute<HRStaffTreeV2Widget>("hRStaffTreeV2", "/hRStaffTreeV2");
    routes << simpleRoute<UtenteHomeV2Widget>("utenteHomeV2", "/utenteHomeV2");
    routes << simpleRoute<TimeHomeV2Widget>("timeHomeV2", "/timeHomeV2");
    routes << simpleRoute<TimeCalendarioV2Widget>("timeCalendarioV2", "/timeCalendarioV2");
    routes << simpleRoute<TimeStoricoTimbratureV2Widget>("timeStoricoTimbratureV2",
                                                         "/timeStoricoTimbratureV2");
    routes << simpleRoute<MensaHomeV2Widget>("mensaHomeV2", "/mensaHomeV2");
    routes << simpleRoute<UtenteAbitudiniAlimentariV2Widget>("utenteAbitudiniAlimentariV2",
                                                             "/utenteAbitudiniAlimentariV2");
    routes << simpleRoute<TimeQuadriTrasferteV2Widget>("timeQuadriTrasferteV2",
                                                       "/timeQuadriTrasferteV2");
    routes << simpleRoute<SibeChatWidget>("SibeChat", "/sibeChat");
    routes << simpleRoute<PrivacySibeWidget>("privacySibe", "/privacySibe");
    routes << route(
        "HRorariUtenteV2", "/HRorariUtenteV2",
        [](FFParameters &p) {
            return new HRorariUtenteV2Widget(
                doc<InfoUtentiRecord>(p, "infoUtenteHRModCredenziali"));
        },
        {{QStringLiteral("infoUtenteHRModCredenziali"), loaderOf<InfoUtentiRecord>(kInfoUtenti)}});
    routes << simpleRoute<RsppHome2Widget>("RsppHome2", "/rsppHome2");
    routes << simpleRoute<GestioneIncarichiPage>("GestioneIncarichi", "/gestioneIncarichi");
    routes << simpleRoute<RevisioneArchivistaPage>("RevisioneArchivista", "/revisioneArchivista");
    routes << simpleRoute<GestioneCucinePage>("GestioneCucine", "/gestioneCucine");
    routes << route("TimeQuadriAssenzeV2", "/timeQuadriAssenzeV2",
                    [](FFParameters &p) { return new AssenzePage(text(p, "azienda")); });
    routes << simpleRoute<MieiDocumentiPage>("MieiDocumenti", "/mieiDocumenti");
    routes << route("GestioneListe", "/gestioneListe",
                    [](FFParameters &p) { return new GestioneListePage(text(p, "azienda")); });
    routes << simpleRoute<GestioneAbbonamentiPage>("GestioneAbbonamenti", "/gestioneAbbonamenti");
    routes << simpleRoute<AggiornamentiNormativiPage>("AggiornamentiNormativi",
                                                      "/aggiornamentiNormativi");
    routes << simpleRoute<ProfiloAziendaPage>("ProfiloAzienda", "/profiloAzienda");
    routes << simpleRoute<CreaAziendaPage>("CreaAzienda", "/creaAzienda");
    return routes;
}

std::unique_ptr<AppRouter> createRouter(AppStateNotifier *notifier) {
    registerParamTypes();
    return std::make_unique<AppRouter>(routeTable(notifier), signInDecision(notifier), notifier,
                                       QStringLiteral("utenteLogin"));
}

} // namespace orv
