/*
 * Builds the router's route list by joining each description of tabellaRotte() with the page that
 * carries the same name. The pages sit in a hash of builders, and a builder reads its parameters
 * from FFParameters when the page is made, not when the table is made. Beside a builder stand the
 * loaders for record parameters that arrive as text. createRouter registers the parameter types
 * first, then makes the table and a separate fallback route, both reading the sign-in state
 * through the same notifier.
 */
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
#include "tessel_flow/router/rotte.h"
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

#include <QHash>

namespace orv {

namespace {

// Collection paths in the form paramToDocumentPath takes, with one name for each level. A single
// name means a top-level collection, so the id "abc" with kUsers stands for "users/abc".
const QStringList kUsers{QStringLiteral("users")};
const QStringList kInfoUtenti{QStringLiteral("infoUtenti")};
const QStringList kApp2Menu{QStringLiteral("app2Menu")};
const QStringList kApp2Ordini{QStringLiteral("app2Ordini")};
const QStringList kApp2Carrello{QStringLiteral("app2Carrello")};

// Reads one record of type R once; nothing when it is missing or unreadable.
template <typename R> RecordReader recordReader() {
    // The path is taken by value because the coroutine keeps its own copy across co_await; a
    // reference could outlive the caller's string. The lambda captures nothing, so its body does
    // not depend on the closure object still existing after a suspension.
    return [](QString path) -> QCoro::Task<QVariant> {
        // No database gives the same invalid QVariant as a failed read, so the result alone does
        // not tell them apart. The failed read also leaves a warning in the log.
        if (!hasFirestore())
            co_return QVariant();
        const core::Result<R> record = co_await R::getDocumentOnce(db::DocumentReference(path));
        if (!record.ok()) {
            qWarning().noquote() << QStringLiteral("Error loading parameter document %1: %2")
                                        .arg(path, record.error().message);
            co_return QVariant();
        }
        // The variant holds the record type R itself, the same type that doc<R>() later asks for.
        co_return QVariant::fromValue(record.value());
    };
}

// The compiler does not tie R to the collection, so each call has to pair them correctly, as
// App2MenuRecord with kApp2Menu.
template <typename R> DocumentLoader loaderOf(const QStringList &collections) {
    return getDoc(collections, recordReader<R>());
}

// What the router needs of a route besides its description: the page.
struct Pagina {
    // Each call creates a new page and passes it no parent, so the caller has to take ownership of
    // the returned widget.
    std::function<QWidget *(FFParameters &)> builder;
    // Document parameters that may arrive as text and are then loaded.
    QMap<QString, DocumentLoader> documentLoaders = {};
    // Set where the choice of page depends on the sign-in state; rottaDi copies it to the route.
    // Pages that leave it alone stay false.
    bool followsSignIn = false;
};

// For pages that read no parameters: W must be constructible without arguments, and whatever
// parameters the location carries are ignored. Loaders and followsSignIn keep their defaults.
template <typename W> Pagina semplice() {
    return {[](FFParameters &) -> QWidget * { return new W(); }};
}

// "/" and the error page: the time home page when signed in, else login.
Pagina signInDecision(AppStateNotifier *notifier) {
    // Filled field by field, since followsSignIn comes after documentLoaders, which this page does
    // not need.
    Pagina p;
    p.followsSignIn = true;
    // The state is read at each build, not when the table is made, so the same route gives the
    // login page before sign-in and the home page after it. The lambda keeps the bare pointer, so
    // the notifier must outlive every route made here. A null notifier counts as signed out.
    p.builder = [notifier](FFParameters &) -> QWidget * {
        // A user held on the privacy notice finds it here too.
        if (notifier && notifier->loggedIn())
            return informativaObbligata() ? static_cast<QWidget *>(new UtentePrivacyV2Widget())
                                          : new TimeHomeV2Widget();
        return new UtenteLoginWidget();
    };
    return p;
}

// The name must be the same text as the key in the route's documentLoaders, or the loader would
// fill one parameter while the builder reads another. deserializeParam gives nothing for a
// Document, so a record that arrives as text depends on its loader.
template <typename R> std::optional<R> doc(FFParameters &p, const char *name) {
    return p.getParam<R>(QString::fromLatin1(name), ParamType::Document);
}

// A reference can be made from its text without reading the database, so it needs no loader.
// kUsers supplies the collection name that the text leaves out: "users/abc" travels as "abc".
std::optional<db::DocumentReference> usersRef(FFParameters &p, const char *name) {
    return p.getParam<db::DocumentReference>(QString::fromLatin1(name),
                                             ParamType::DocumentReference, kUsers);
}

std::optional<QString> text(FFParameters &p, const char *name) {
    return p.getParam<QString>(QString::fromLatin1(name), ParamType::String);
}

} // namespace

// Fills the registry that serializeParam consults, so it has to run before parameters of these
// types are written. An unregistered record is refused with a warning, while an unregistered
// struct or enumeration gives nothing without one. Repeating the calls replaces the same entries.
void registerParamTypes() {
    param_types::registerDocument<UsersRecord>();
    param_types::registerDocument<InfoUtentiRecord>();
    param_types::registerDocument<App2MenuRecord>();
    param_types::registerDocument<App2OrdiniRecord>();
    param_types::registerStruct<PausaPranzoEffettivaStruct>();
    // An enumeration needs both directions, and they must mirror each other: the name written by
    // the first function is the one the second has to recognise.
    param_types::registerEnum<Taglie>(
        [](Taglie t) { return enumName(t); },
        [](const QString &name) { return deserializeEnum<Taglie>(name); });
}

namespace {

// The page of every route of tabellaRotte(), by the route's name.
QHash<QString, Pagina> pagine(AppStateNotifier *notifier) {
    // Here p is the hash of pages. Inside the builder lambdas p is the route's FFParameters, which
    // hides this one.
    QHash<QString, Pagina> p;
    // The name must match DescrizioneRotta::nome exactly, including upper and lower case, because
    // routeTable looks it up as it stands. Adding a name twice keeps only the last page.
    const auto add = [&p](const char *nome, Pagina pagina) {
        p.insert(QString::fromLatin1(nome), std::move(pagina));
    };
    // The same decision is built once more in createRouter for the fallback route; a change in
    // signInDecision reaches both.
    add("_initialize", signInDecision(notifier));
    add("utenteLogin", semplice<UtenteLoginWidget>());
    add("ChefCreaPiattoV2",
        {[](FFParameters &p) {
             return new ChefCreaPiattoV2Widget(doc<App2MenuRecord>(p, "piattoDaDuplicare"));
         },
         {{QStringLiteral("piattoDaDuplicare"), loaderOf<App2MenuRecord>(kApp2Menu)}}});
    add("mensaOrdinaProdottoV2",
        {[](FFParameters &p) {
             return new MensaOrdinaProdottoV2Widget(
                 doc<App2MenuRecord>(p, "prodottoSelezionatoDaMenu"));
         },
         {{QStringLiteral("prodottoSelezionatoDaMenu"), loaderOf<App2MenuRecord>(kApp2Menu)}}});
    add("mensaListaOrdiniV2", semplice<MensaListaOrdiniV2Widget>());
    add("ChefListaOrdiniV2", semplice<ChefListaOrdiniV2Widget>());
    add("ChefListaClientiV2", semplice<ChefListaClientiV2Widget>());
    add("ChefPopUp",
        {[](FFParameters &p) {
             // qint64 is the type deserializeImpl produces for Int, whatever the size of the
             // number, so the template argument has to stay qint64. The date and the two plain
             // values need no loader; the cart record does.
             return new ChefPopUpWidget(
                 p.getParam<QDateTime>(QStringLiteral("ordineClienteGiornataDataMenu"),
                                       ParamType::DateTime),
                 p.getParam<qint64>(QStringLiteral("ordineClienteGiornataIdUser"), ParamType::Int),
                 text(p, "nomeUtente"), doc<App2CarrelloRecord>(p, "carrelloCliente"));
         },
         // The page does not take this record: bringing it only delays the second build.
         {{QStringLiteral("documentoListaUtenti"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
          {QStringLiteral("carrelloCliente"), loaderOf<App2CarrelloRecord>(kApp2Carrello)}}});
    add("mensaAnnullaOrdineV2", {[](FFParameters &p) {
                                     return new MensaAnnullaOrdineV2Widget(doc<App2OrdiniRecord>(
                                         p, "prodottoSelezionatoDaListaOrdini"));
                                 },
                                 {{QStringLiteral("prodottoSelezionatoDaListaOrdini"),
                                   loaderOf<App2OrdiniRecord>(kApp2Ordini)}}});
    add("ChefModificaProdotto",
        {[](FFParameters &p) {
             return new ChefModificaProdottoWidget(
                 doc<App2MenuRecord>(p, "prodottoSelezionatoDaChef"));
         },
         {{QStringLiteral("prodottoSelezionatoDaChef"), loaderOf<App2MenuRecord>(kApp2Menu)}}});
    add("ChefMenuV2", semplice<ChefMenuV2Widget>());
    // HRorariUtenteV2 reads its record under the same parameter name, so renaming it here means
    // checking both the builder and loader there, and whoever opens either page.
    add("HRCredenzialiUtenteV2", {[](FFParameters &p) {
                                      return new HRCredenzialiUtenteV2Widget(
                                          doc<InfoUtentiRecord>(p, "infoUtenteHRModCredenziali"));
                                  },
                                  {{QStringLiteral("infoUtenteHRModCredenziali"),
                                    loaderOf<InfoUtentiRecord>(kInfoUtenti)}}});
    add("utenteResetPasswordV2", semplice<UtenteResetPasswordV2Widget>());
    add("utenteCambioEmailV2", semplice<UtenteCambioEmailV2Widget>());
    add("timeQuadriPermessiV2", semplice<TimeQuadriPermessiV2Widget>());
    add("timeQuadriTimbratureV2", semplice<TimeQuadriTimbratureV2Widget>());
    add("utentePrivacyV2", semplice<UtentePrivacyV2Widget>());
    add("timeQuadriFerieV2", semplice<TimeQuadriFerieV2Widget>());
    add("sendGridEmail", semplice<SendGridEmailWidget>());
    add("listaPastiV2", semplice<ListaPastiV2Widget>());
    add("HRGestioneUtenteV2", {[](FFParameters &p) {
                                   return new HRGestioneUtenteV2Widget(
                                       doc<InfoUtentiRecord>(p, "infoUtentiHRGestDipendente"));
                               },
                               {{QStringLiteral("infoUtentiHRGestDipendente"),
                                 loaderOf<InfoUtentiRecord>(kInfoUtenti)}}});
    add("HRabitudiniAlimentariV2",
        {[](FFParameters &p) {
             return new HRabitudiniAlimentariV2Widget(
                 doc<InfoUtentiRecord>(p, "utenteInfoHRDieta"));
         },
         {{QStringLiteral("utenteInfoHRDieta"), loaderOf<InfoUtentiRecord>(kInfoUtenti)}}});
    add("hRDipendentiSearchV2", semplice<HRDipendentiSearchV2Widget>());
    // The reference and the record of the same person are two separate parameters. The reference
    // comes straight from its text, while the record has to be loaded, so the page can hold the
    // first without the second.
    add("HRConfermaQuadroV2",
        {[](FFParameters &p) {
             return new HRConfermaQuadroV2Widget(doc<InfoUtentiRecord>(p, "ricevoUtente"),
                                                 usersRef(p, "ricevoQuadroRef"),
                                                 doc<UsersRecord>(p, "ricevoQuadro"));
         },
         {{QStringLiteral("ricevoUtente"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
          {QStringLiteral("ricevoQuadro"), loaderOf<UsersRecord>(kUsers)}}});
    // Shares only "ricevoUtente" with HRConfermaQuadroV2. A parameter map made for that page would
    // leave the reference and the second record unset here.
    add("HRConfermaResponsabileV2",
        {[](FFParameters &p) {
             return new HRConfermaResponsabileV2Widget(doc<InfoUtentiRecord>(p, "ricevoUtente"),
                                                       usersRef(p, "ricevoResponsabileRef"),
                                                       doc<UsersRecord>(p, "ricevoResponsabile"));
         },
         {{QStringLiteral("ricevoUtente"), loaderOf<InfoUtentiRecord>(kInfoUtenti)},
          {QStringLiteral("ricevoResponsabile"), loaderOf<UsersRecord>(kUsers)}}});
    add("timeHRsettingV2", semplice<TimeHRsettingV2Widget>());
    add("timeHRTimbratureV2", semplice<TimeHRTimbratureV2Widget>());
    add("hRStaffTreeV2", semplice<HRStaffTreeV2Widget>());
    add("utenteHomeV2", semplice<UtenteHomeV2Widget>());
    add("timeHomeV2", semplice<TimeHomeV2Widget>());
    add("timeCalendarioV2", semplice<TimeCalendarioV2Widget>());
    add("timeStoricoTimbratureV2", semplice<TimeStoricoTimbratureV2Widget>());
    add("mensaHomeV2", semplice<MensaHomeV2Widget>());
    add("utenteAbitudiniAlimentariV2", semplice<UtenteAbitudiniAlimentariV2Widget>());
    add("timeQuadriTrasferteV2", semplice<TimeQuadriTrasferteV2Widget>());
    add("SibeChat", semplice<SibeChatWidget>());
    // The constant from rotte.h serves as the key, so this entry follows if the consent page's
    // route name changes there.
    add(kRottaConsensoSibe, semplice<PrivacySibeWidget>());
    add("HRorariUtenteV2", {[](FFParameters &p) {
                                return new HRorariUtenteV2Widget(
                                    doc<InfoUtentiRecord>(p, "infoUtenteHRModCredenziali"));
                            },
                            {{QStringLiteral("infoUtenteHRModCredenziali"),
                              loaderOf<InfoUtentiRecord>(kInfoUtenti)}}});
    add("RsppHome2", semplice<RsppHome2Widget>());
    add("GestioneIncarichi", semplice<GestioneIncarichiPage>());
    add("RevisioneArchivista", semplice<RevisioneArchivistaPage>());
    add("GestioneCucine", semplice<GestioneCucinePage>());
    // The company travels as plain text, not as a record, so the route needs no loader and its
    // page can be built without a database read.
    add("TimeQuadriAssenzeV2",
        {[](FFParameters &p) { return new AssenzePage(text(p, "azienda")); }});
    add("MieiDocumenti", semplice<MieiDocumentiPage>());
    // Takes "azienda" in the same way as TimeQuadriAssenzeV2: plain text under the same name.
    add("GestioneListe",
        {[](FFParameters &p) { return new GestioneListePage(text(p, "azienda")); }});
    add("GestioneAbbonamenti", semplice<GestioneAbbonamentiPage>());
    add("AggiornamentiNormativi", semplice<AggiornamentiNormativiPage>());
    add("ProfiloAzienda", semplice<ProfiloAziendaPage>());
    add("CreaAzienda", semplice<CreaAziendaPage>());
    return p;
}

// Name, path and sign-in requirement come from the description, the rest from the page. The role
// rule, menu entries and notification fields are not copied to the FFRoute; they stay in
// tabellaRotte(), to be found by the route's name.
FFRoute rottaDi(const DescrizioneRotta &d, const Pagina &pagina) {
    FFRoute r;
    r.name = d.nome;
    r.path = d.percorso;
    r.requireAuth = d.richiedeAccesso;
    r.followsSignIn = pagina.followsSignIn;
    r.builder = pagina.builder;
    r.documentLoaders = pagina.documentLoaders;
    return r;
}

} // namespace

// The loop runs over the descriptions because the hash of pages has no fixed order, and the routes
// must keep the order of the table. A page whose name has no description is never looked up and
// adds no route.
QList<FFRoute> routeTable(AppStateNotifier *notifier) {
    // Kept in a const local for the whole loop, so the iterators returned by constFind stay valid.
    const QHash<QString, Pagina> pagineRotte = pagine(notifier);
    QList<FFRoute> routes;
    for (const DescrizioneRotta &d : tabellaRotte()) {
        const auto pagina = pagineRotte.constFind(d.nome);
        if (pagina == pagineRotte.cend()) {
            // The router test counts the routes: a missing page fails there.
            qWarning().noquote() << QStringLiteral("Route without a page: %1").arg(d.nome);
            // Only this route is left out; the ones after it are still added, in order.
            continue;
        }
        // The builder and loaders are copied into the route, so it no longer depends on the hash,
        // which goes away at the end of the function.
        routes << rottaDi(d, *pagina);
    }
    return routes;
}

// A new route takes two steps: a description in tabellaRotte() and a page under the same name in
// pagine(). Types are registered before the router exists, so no route can meet a record type the
// registry does not know yet because of the order of calls.
std::unique_ptr<AppRouter> createRouter(AppStateNotifier *notifier) {
    registerParamTypes();
    // The fallback route borrows the name, path and access setting of "_initialize", so that
    // description must stay in the table. Q_ASSERT checks this in debug builds.
    const DescrizioneRotta *radice = descrizioneRotta(u"_initialize");
    Q_ASSERT(radice);
    // The notifier is shared by the routes, the fallback and the router itself, and stays owned by
    // the caller. The last argument is a route name, not a path, and has to match the
    // "utenteLogin" entry.
    return std::make_unique<AppRouter>(routeTable(notifier),
                                       rottaDi(*radice, signInDecision(notifier)), notifier,
                                       QStringLiteral("utenteLogin"));
}

} // namespace orv
