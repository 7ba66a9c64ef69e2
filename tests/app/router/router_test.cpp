/*
 * Checks the route table and the router against an embedded database in a temporary folder: which
 * page a route builds, what parameters reach it, and when sign-in, a role rule or the splash puts
 * something else in its place. The fixture signs in u1 and ends the splash before it creates the
 * router, so a pushed page is normally built at once. Routes that load a document build a second
 * time when the load ends, so their tests wait on buildCount() before reading the page. Tests
 * steer the router through signedIn, the navigation hooks and the notifier; the last group tests
 * the notifier alone.
 */
#include "amministrazione/gestione_liste_page.h"
#include "amministrazione/hr_conferma_quadro_v2_widget.h"
#include "amministrazione/hr_conferma_responsabile_v2_widget.h"
#include "amministrazione/hr_credenziali_utente_v2_widget.h"
#include "amministrazione/hr_gestione_utente_v2_widget.h"
#include "amministrazione/hr_orari_utente_v2_widget.h"
#include "backend/firestore.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/util/firestore_util.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "cucina_operatori/chef_crea_piatto_v2_widget.h"
#include "cucina_operatori/chef_modifica_prodotto_widget.h"
#include "cucina_operatori/chef_pop_up_widget.h"
#include "cucina_utenti/hr_abitudini_alimentari_v2_widget.h"
#include "cucina_utenti/mensa_annulla_ordine_v2_widget.h"
#include "cucina_utenti/mensa_ordina_prodotto_v2_widget.h"
#include "platform/db/embedded.h"
#include "tessel_flow/router/routes/nav_routes.h"
#include "time_quadri/assenze_page.h"
#include "time_utenti/time_home_v2_widget.h"
#include "utente_profilo/utente_login_widget.h"
#include "utente_profilo/utente_reset_password_v2_widget.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

// The instant ends in 123 ms, so a text form that kept only whole seconds would fail the
// comparison.
const QDateTime kMenuDay = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

// A null page gives "(none)", so a page that was not built shows up as a readable mismatch and not
// as a crash.
QString className(const QWidget *w) {
    return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("(none)");
}

// Reads a property of the page through its getter; gives "" for absent.
template <typename Page, typename Getter> QString recordPath(QWidget *page, Getter getter) {
    // The cast gives null for a missing page as well as for one of another class. Both give
    // "(wrong page)", which keeps them apart from the empty text that means the right page without
    // a record.
    auto *p = qobject_cast<Page *>(page);
    if (!p)
        return QStringLiteral("(wrong page)");
    const auto &value = (p->*getter)();
    return value ? value->reference().path() : QString();
}

class RouterTest : public ::testing::Test {
protected:
    // The database is installed before the router exists, since pages may read it as soon as they
    // are built. If an assertion fails here, gtest skips the test body but still runs TearDown().
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = db::openEmbeddedDatabase(m_dir.filePath(QStringLiteral("router.db")));
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        m_database = opened.value();
        setFirestore(m_database);
        navHooks() = {};
        // Reads the field at each call, so a test signs out by changing signedIn. It must also
        // send the event through the notifier for pages already open to be decided again.
        navHooks().isSignedIn = [this] { return signedIn; };
        notifier.update(SignInEvent{true, QStringLiteral("u1")});
        notifier.stopShowingSplashImage();
        router = createRouter(&notifier);
    }

    // The router and its pages go while the hooks and the database are still installed. The hooks
    // are then cleared because they capture the fixture.
    void TearDown() override {
        router.reset();
        navHooks() = {};
        setFirestore(nullptr);
    }

    // Blocks until the write is finished, so a page pushed on the next line finds the document.
    // The assertions leave only this helper: after a failed write the test is marked as failed but
    // carries on.
    void seed(const QString &path, const QVariantMap &data) {
        const core::Status written =
            QCoro::waitFor(m_database->set(db::DocumentReference(path), mapToFirestore(data)));
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }

    // Waits until the page has been built `builds` times.
    static bool builtTimes(RoutePage *page, int builds) {
        // Runs the event loop while it waits, which lets the document load finish. It accepts more
        // builds than asked for, so a test that cares about the exact number must compare
        // buildCount() itself.
        return QTest::qWaitFor([&] { return page->buildCount() >= builds; }, 5000);
    }

    // Declared first and so destroyed last: the folder is removed only after the fixture has
    // released the database stored in it.
    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> m_database;
    bool signedIn = true;
    AppStateNotifier notifier;
    std::unique_ptr<AppRouter> router;
};

// One route opened with the text forms of its parameters.
struct RouteCase {
    // Must match the router's spelling exactly, capitals included, as it is both pushed and
    // compared with the route table.
    QString name;
    QString page; // class of the page built
    QMap<QString, QString> query;
    // Compares what the page received; empty when right.
    std::function<QString(QWidget *)> received = {};
    bool loads = false; // the route loads a document before its second build
};

// Makes a check that can run later, once the page has been built: getter and path are copied into
// it. A page of the wrong class fails too, because "(wrong page)" never equals a document path.
template <typename Page, typename Getter>
std::function<QString(QWidget *)> expectRecord(Getter getter, QString path) {
    return [getter, path](QWidget *page) {
        const QString got = recordPath<Page>(page, getter);
        return got == path ? QString() : QStringLiteral("record %1, expected %2").arg(got, path);
    };
}

// Only turns the name into text, so PAGE(AssenzePage) becomes "orv::AssenzePage". The compiler
// does not check that the class exists; a misspelling appears only as a failed comparison.
#define PAGE(cls) QStringLiteral("orv::" #cls)

// The cases stand in the same order as the router's own table, because the test compares the two
// by index. A new route needs a case at the same position and both counts of 49 raised. Documents
// are given by bare id and the route supplies the collection: "m1" must arrive as app2Menu/m1.
QList<RouteCase> everyRoute() {
    using namespace Qt::StringLiterals;
    // For routes opened without parameters: query and received stay empty and loads stays false,
    // so only the class of the page and its single build are checked.
    auto same = [](const char *name, const char *cls) {
        return RouteCase{QString::fromLatin1(name),
                         QStringLiteral("orv::") + QString::fromLatin1(cls)};
    };
    // Uses the router's own text form of the date, so the case tests the trip from value to text
    // and back.
    const QString menuDay = *serializeParam(kMenuDay, ParamType::DateTime);
    return {
        same("_initialize", "TimeHomeV2Widget"),
        same("utenteLogin", "UtenteLoginWidget"),
        {u"ChefCreaPiattoV2"_s,
         PAGE(ChefCreaPiattoV2Widget),
         {{u"piattoDaDuplicare"_s, u"m1"_s}},
         expectRecord<ChefCreaPiattoV2Widget>(&ChefCreaPiattoV2Widget::piattoDaDuplicare,
                                              u"app2Menu/m1"_s),
         true},
        {u"mensaOrdinaProdottoV2"_s,
         PAGE(MensaOrdinaProdottoV2Widget),
         {{u"prodottoSelezionatoDaMenu"_s, u"m1"_s}},
         expectRecord<MensaOrdinaProdottoV2Widget>(
             &MensaOrdinaProdottoV2Widget::prodottoSelezionatoDaMenu, u"app2Menu/m1"_s),
         true},
        same("mensaListaOrdiniV2", "MensaListaOrdiniV2Widget"),
        same("ChefListaOrdiniV2", "ChefListaOrdiniV2Widget"),
        same("ChefListaClientiV2", "ChefListaClientiV2Widget"),
        {u"ChefPopUp"_s,
         PAGE(ChefPopUpWidget),
         {{u"ordineClienteGiornataDataMenu"_s, menuDay},
          {u"ordineClienteGiornataIdUser"_s,
           *serializeParam(QVariant::fromValue<qint64>(77), ParamType::Int)},
          {u"nomeUtente"_s, u"Anna Maria"_s},
          {u"documentoListaUtenti"_s, u"iu1"_s}},
         [](QWidget *w) {
             // The time spec is compared separately because two QDateTime values are equal when
             // they name the same instant. A date that came back in local time would pass the
             // first comparison.
             auto *p = qobject_cast<ChefPopUpWidget *>(w);
             if (!p || p->ordineClienteGiornataDataMenu() != kMenuDay ||
                 p->ordineClienteGiornataDataMenu()->timeSpec() != Qt::UTC ||
                 p->ordineClienteGiornataIdUser() != 77 || p->nomeUtente() != u"Anna Maria"_s)
                 return u"wrong values"_s;
             return QString();
         },
         true},
        {u"mensaAnnullaOrdineV2"_s,
         PAGE(MensaAnnullaOrdineV2Widget),
         {{u"prodottoSelezionatoDaListaOrdini"_s, u"o1"_s}},
         expectRecord<MensaAnnullaOrdineV2Widget>(
             &MensaAnnullaOrdineV2Widget::prodottoSelezionatoDaListaOrdini, u"app2Ordini/o1"_s),
         true},
        {u"ChefModificaProdotto"_s,
         PAGE(ChefModificaProdottoWidget),
         {{u"prodottoSelezionatoDaChef"_s, u"m1"_s}},
         expectRecord<ChefModificaProdottoWidget>(
             &ChefModificaProdottoWidget::prodottoSelezionatoDaChef, u"app2Menu/m1"_s),
         true},
        same("ChefMenuV2", "ChefMenuV2Widget"),
        {u"HRCredenzialiUtenteV2"_s,
         PAGE(HRCredenzialiUtenteV2Widget),
         {{u"infoUtenteHRModCredenziali"_s, u"iu1"_s}},
         expectRecord<HRCredenzialiUtenteV2Widget>(
             &HRCredenzialiUtenteV2Widget::infoUtenteHRModCredenziali, u"infoUtenti/iu1"_s),
         true},
        same("utenteResetPasswordV2", "UtenteResetPasswordV2Widget"),
        same("utenteCambioEmailV2", "UtenteCambioEmailV2Widget"),
        same("timeQuadriPermessiV2", "TimeQuadriPermessiV2Widget"),
        same("timeQuadriTimbratureV2", "TimeQuadriTimbratureV2Widget"),
        same("utentePrivacyV2", "UtentePrivacyV2Widget"),
        same("timeQuadriFerieV2", "TimeQuadriFerieV2Widget"),
        same("sendGridEmail", "SendGridEmailWidget"),
        same("listaPastiV2", "ListaPastiV2Widget"),
        {u"HRGestioneUtenteV2"_s,
         PAGE(HRGestioneUtenteV2Widget),
         {{u"infoUtentiHRGestDipendente"_s, u"iu1"_s}},
         expectRecord<HRGestioneUtenteV2Widget>(
             &HRGestioneUtenteV2Widget::infoUtentiHRGestDipendente, u"infoUtenti/iu1"_s),
         true},
        {u"HRabitudiniAlimentariV2"_s,
         PAGE(HRabitudiniAlimentariV2Widget),
         {{u"utenteInfoHRDieta"_s, u"iu1"_s}},
         expectRecord<HRabitudiniAlimentariV2Widget>(
             &HRabitudiniAlimentariV2Widget::utenteInfoHRDieta, u"infoUtenti/iu1"_s),
         true},
        same("hRDipendentiSearchV2", "HRDipendentiSearchV2Widget"),
        {u"HRConfermaQuadroV2"_s,
         PAGE(HRConfermaQuadroV2Widget),
         {{u"ricevoUtente"_s, u"iu1"_s},
          {u"ricevoQuadroRef"_s, u"u2"_s},
          {u"ricevoQuadro"_s, u"u2"_s}},
         [](QWidget *w) {
             // The id "u2" is given twice and must arrive in two forms: as a plain reference to
             // users/u2 and as the record loaded from there. The null checks come before the
             // records are read, so an absent one gives "wrong values" and not a crash.
             auto *p = qobject_cast<HRConfermaQuadroV2Widget *>(w);
             if (!p || !p->ricevoUtente() ||
                 p->ricevoUtente()->reference().path() != u"infoUtenti/iu1"_s ||
                 p->ricevoQuadroRef() != db::DocumentReference(u"users/u2"_s) ||
                 !p->ricevoQuadro() || p->ricevoQuadro()->reference().path() != u"users/u2"_s)
                 return u"wrong values"_s;
             return QString();
         },
         true},
        {u"HRConfermaResponsabileV2"_s,
         PAGE(HRConfermaResponsabileV2Widget),
         {{u"ricevoUtente"_s, u"iu1"_s},
          {u"ricevoResponsabileRef"_s, u"u2"_s},
          {u"ricevoResponsabile"_s, u"u2"_s}},
         [](QWidget *w) {
             // Same pattern as the case above: one id arrives both as a reference and as a loaded
             // record, here for the responsabile.
             auto *p = qobject_cast<HRConfermaResponsabileV2Widget *>(w);
             if (!p || !p->ricevoUtente() ||
                 p->ricevoUtente()->reference().path() != u"infoUtenti/iu1"_s ||
                 p->ricevoResponsabileRef() != db::DocumentReference(u"users/u2"_s) ||
                 !p->ricevoResponsabile() ||
                 p->ricevoResponsabile()->reference().path() != u"users/u2"_s)
                 return u"wrong values"_s;
             return QString();
         },
         true},
        same("timeHRsettingV2", "TimeHRsettingV2Widget"),
        same("timeHRTimbratureV2", "TimeHRTimbratureV2Widget"),
        same("hRStaffTreeV2", "HRStaffTreeV2Widget"),
        same("utenteHomeV2", "UtenteHomeV2Widget"),
        same("timeHomeV2", "TimeHomeV2Widget"),
        same("timeCalendarioV2", "TimeCalendarioV2Widget"),
        same("timeStoricoTimbratureV2", "TimeStoricoTimbratureV2Widget"),
        same("mensaHomeV2", "MensaHomeV2Widget"),
        same("utenteAbitudiniAlimentariV2", "UtenteAbitudiniAlimentariV2Widget"),
        same("timeQuadriTrasferteV2", "TimeQuadriTrasferteV2Widget"),
        same("SibeChat", "SibeChatWidget"),
        same("privacySibe", "PrivacySibeWidget"),
        {u"HRorariUtenteV2"_s,
         PAGE(HRorariUtenteV2Widget),
         {{u"infoUtenteHRModCredenziali"_s, u"iu1"_s}},
         expectRecord<HRorariUtenteV2Widget>(&HRorariUtenteV2Widget::infoUtenteHRModCredenziali,
                                             u"infoUtenti/iu1"_s),
         true},
        same("RsppHome2", "RsppHome2Widget"),
        same("GestioneIncarichi", "GestioneIncarichiPage"),
        same("RevisioneArchivista", "RevisioneArchivistaPage"),
        same("GestioneCucine", "GestioneCucinePage"),
        {u"TimeQuadriAssenzeV2"_s,
         PAGE(AssenzePage),
         {{u"azienda"_s, u"Rossi & C. Srl"_s}},
         [](QWidget *w) {
             // The ampersand and the spaces matter: if the text were joined into a query string
             // without escaping, it would be cut at the "&".
             auto *p = qobject_cast<AssenzePage *>(w);
             return p && p->azienda() == u"Rossi & C. Srl"_s ? QString() : u"wrong azienda"_s;
         }},
        same("MieiDocumenti", "MieiDocumentiPage"),
        {u"GestioneListe"_s,
         PAGE(GestioneListePage),
         {{u"azienda"_s, u"TUTTE"_s}},
         [](QWidget *w) {
             auto *p = qobject_cast<GestioneListePage *>(w);
             return p && p->azienda() == u"TUTTE"_s ? QString() : u"wrong azienda"_s;
         }},
        same("GestioneAbbonamenti", "GestioneAbbonamentiPage"),
        same("AggiornamentiNormativi", "AggiornamentiNormativiPage"),
        same("ProfiloAzienda", "ProfiloAziendaPage"),
        same("CreaAzienda", "CreaAziendaPage"),
    };
}

TEST_F(RouterTest, EveryRouteBuildsItsPageWithItsParameters) {
    // These four documents are the ones the cases name by id. Without them the second build would
    // still come, but with absent records, and the path checks would fail.
    seed(QStringLiteral("infoUtenti/iu1"),
         {{QStringLiteral("nomeUtente"), QStringLiteral("Mario")}});
    seed(QStringLiteral("users/u2"),
         {{QStringLiteral("email"), QStringLiteral("capo@example.com")}});
    seed(QStringLiteral("app2Menu/m1"), {{QStringLiteral("nome"), QStringLiteral("Lasagne")}});
    seed(QStringLiteral("app2Ordini/o1"), {{QStringLiteral("quantita"), 2}});

    const QList<RouteCase> cases = everyRoute();
    // Checked before the loop so that indexing both lists with one counter stays within range, and
    // so that a route added to the router without a case here is noticed.
    ASSERT_EQ(cases.size(), 49);
    ASSERT_EQ(router->routes().size(), 49);
    for (int i = 0; i < cases.size(); ++i) {
        const RouteCase &c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(router->routes()[i].name, c.name) << "route order";
        RoutePage *page = router->pushNamed(c.name, c.query);
        ASSERT_TRUE(page);
        if (c.loads) {
            // First without the documents, then again with them.
            EXPECT_EQ(page->buildCount(), 1);
            ASSERT_TRUE(builtTimes(page, 2));
        }
        EXPECT_EQ(className(page->page()), c.page);
        if (c.received) {
            EXPECT_EQ(c.received(page->page()), QString());
        }
        // The wait above is satisfied by two or more builds; this comparison is what catches a
        // third one, or a rebuild of a page that loads nothing.
        EXPECT_EQ(page->buildCount(), c.loads ? 2 : 1);
        // Returns to the starting stack, so each case is pushed over the same single page.
        router->pop();
    }
}

// Access fails closed, so a route the router had without a rule would never
// open: every route has one, and every route of the table has its page, with
// the table's path and sign-in requirement.
TEST(TabellaAccesso, OgniRottaDelRouterHaUnaRegola) {
    // Collected and compared as a whole after the loop, so one failure lists every route without a
    // rule.
    QStringList senzaRegola;
    QSet<QString> nomi;
    // The table is only read here and no builder is called, so it can be made without a notifier.
    for (const FFRoute &r : routeTable(nullptr)) {
        nomi.insert(r.name);
        if (!regolaDiRotta(r.name))
            senzaRegola << r.name;
        const DescrizioneRotta *d = descrizioneRotta(r.name);
        // Stops the test when the description is missing, since the next lines dereference it.
        ASSERT_TRUE(d) << r.name.toStdString();
        EXPECT_EQ(r.path, d->percorso);
        EXPECT_EQ(r.requireAuth, d->richiedeAccesso);
        EXPECT_TRUE(r.builder) << r.name.toStdString();
    }
    EXPECT_EQ(senzaRegola, QStringList());
    // The other direction: the loop above finds router routes missing from the table, this one
    // finds table entries for which the router has no route.
    for (const DescrizioneRotta &d : tabellaRotte())
        EXPECT_TRUE(nomi.contains(d.nome)) << d.nome.toStdString();
}

// The third argument hands over a record that is already in memory. The document iu9 is not in the
// database, so a load would have found nothing: the path read at the end can come only from the
// record passed.
TEST_F(RouterTest, RecordPassedAlongBuildsThePageOnce) {
    const InfoUtentiRecord record(db::DocumentReference(QStringLiteral("infoUtenti/iu9")), {});
    RoutePage *page = router->pushNamed(
        QStringLiteral("HRGestioneUtenteV2"),
        {{QStringLiteral("infoUtentiHRGestDipendente"), QStringLiteral("iu9")}},
        {{QStringLiteral("infoUtentiHRGestDipendente"), QVariant::fromValue(record)}});
    // Gives a load started by mistake the time to finish and cause a second build, which the next
    // line would then see.
    QTest::qWait(20);
    EXPECT_EQ(page->buildCount(), 1);
    EXPECT_EQ(recordPath<HRGestioneUtenteV2Widget>(
                  page->page(), &HRGestioneUtenteV2Widget::infoUtentiHRGestDipendente),
              QStringLiteral("infoUtenti/iu9"));
}

struct BadTextCase {
    // Becomes the last part of the test's name, so it must be unique within the list and made of
    // letters, digits or underscores.
    const char *name;
    QString text;
};
// Found by gtest when it prints a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const BadTextCase &row, std::ostream *os) {
    *os << row.name;
}

class RouterBadText : public RouterTest, public ::testing::WithParamInterface<BadTextCase> {};

TEST_P(RouterBadText, DocumentTextThatCouldLeaveItsCollectionArrivesAbsent) {
    // A document that the text would name if it were taken as a path.
    seed(QStringLiteral("users/u2"),
         {{QStringLiteral("email"), QStringLiteral("capo@example.com")}});
    // The same text goes to all three parameters, so that both the loaded records and the plain
    // reference are tested. Taken as a path, "x/users/u2" would lead on from a document x into a
    // collection below it, and not to a single id.
    RoutePage *page = router->pushNamed(QStringLiteral("HRConfermaQuadroV2"),
                                        {{QStringLiteral("ricevoUtente"), GetParam().text},
                                         {QStringLiteral("ricevoQuadroRef"), GetParam().text},
                                         {QStringLiteral("ricevoQuadro"), GetParam().text}});
    // The second build comes even though nothing can be loaded. Checking before it would prove
    // nothing, because the loaded records are absent from the first build whatever the text.
    ASSERT_TRUE(builtTimes(page, 2));
    auto *p = qobject_cast<HRConfermaQuadroV2Widget *>(page->page());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->ricevoUtente());
    EXPECT_FALSE(p->ricevoQuadroRef());
    EXPECT_FALSE(p->ricevoQuadro());
}

INSTANTIATE_TEST_SUITE_P(Texts, RouterBadText,
                         ::testing::Values(BadTextCase{"empty", QString()},
                                           BadTextCase{"slash", QStringLiteral("x/users/u2")},
                                           BadTextCase{"emptyPiece", QStringLiteral("u2|")},
                                           BadTextCase{"dotdot", QStringLiteral("..")}),
                         [](const auto &info) { return std::string(info.param.name); });

// The id is well formed but names no document. The load must still end and build the page again,
// with the record absent; the empty path also confirms that the page has the right class.
TEST_F(RouterTest, MissingDocumentArrivesAbsentAfterTheLoad) {
    RoutePage *page = router->pushNamed(
        QStringLiteral("HRGestioneUtenteV2"),
        {{QStringLiteral("infoUtentiHRGestDipendente"), QStringLiteral("nobody")}});
    ASSERT_TRUE(builtTimes(page, 2));
    EXPECT_EQ(recordPath<HRGestioneUtenteV2Widget>(
                  page->page(), &HRGestioneUtenteV2Widget::infoUtentiHRGestDipendente),
              QString());
}

TEST_F(RouterTest, SignedOutOnlyLoginAndPasswordResetOpen) {
    // Both steps are needed: the flag is what the router reads through the hook, and the event is
    // what tells it that the account has changed.
    signedIn = false;
    notifier.update(SignInEvent{false, std::nullopt});
    struct Row {
        const char *name;
        const char *page;
    };
    // The first two routes open as asked; the other three need an account and give the login page
    // in their place.
    for (const Row &row : {Row{"utenteLogin", "orv::UtenteLoginWidget"},
                           Row{"utenteResetPasswordV2", "orv::UtenteResetPasswordV2Widget"},
                           Row{"timeHomeV2", "orv::UtenteLoginWidget"},
                           Row{"HRGestioneUtenteV2", "orv::UtenteLoginWidget"},
                           Row{"GestioneListe", "orv::UtenteLoginWidget"}}) {
        SCOPED_TRACE(row.name);
        // Every row gets the same query, which keeps the loop simple; azienda is a parameter of
        // GestioneListe.
        RoutePage *page = router->pushNamed(QString::fromLatin1(row.name),
                                            {{QStringLiteral("azienda"), QStringLiteral("X")}});
        EXPECT_EQ(className(page->page()), QString::fromLatin1(row.page));
        if (QString::fromLatin1(row.page) == QStringLiteral("orv::UtenteLoginWidget")) {
            // The page takes on the path of the login route as well as its widget, so the location
            // never names the route that was refused.
            EXPECT_EQ(page->routerState().path, QStringLiteral("/utenteLogin"));
        }
        router->pop();
    }
    // So does a location given directly, and "/" decides by itself.
    router->go(QStringLiteral("/creaAzienda"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::UtenteLoginWidget"));
    router->go(QStringLiteral("/"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::UtenteLoginWidget"));
}

TEST_F(RouterTest, RoleRuleCanSendARouteElsewhere) {
    // The hook gets the name of the route asked for and answers with the name of the one to open
    // in its place; an empty answer lets the route through.
    navHooks().roleRedirect = [](const QString &route) -> std::optional<QString> {
        if (route == QStringLiteral("CreaAzienda"))
            return QStringLiteral("timeHomeV2");
        return std::nullopt;
    };
    router->pushNamed(QStringLiteral("CreaAzienda"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::TimeHomeV2Widget"));
    // A second route shows that the rule is asked for each name and does not send every push to
    // the home page.
    router->pushNamed(QStringLiteral("GestioneCucine"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::GestioneCucinePage"));
}

TEST_F(RouterTest, UndecidedRoleRuleShowsNothingUntilDecided) {
    seed(QStringLiteral("infoUtenti/iu1"),
         {{QStringLiteral("nomeUtente"), QStringLiteral("Mario")}});
    // The hooks capture both flags by reference, so the test can change the answer while the page
    // is already waiting for it.
    bool pending = true;
    bool refused = false;
    navHooks().roleDecisionPending = [&pending](const QString &) { return pending; };
    navHooks().roleRedirect = [&refused](const QString &) -> std::optional<QString> {
        if (refused)
            return QStringLiteral("_initialize");
        return std::nullopt;
    };
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "allowed");
        pending = true;
        refused = refuse;
        // Replaces the whole stack, so each round begins with one page and the push makes two, the
        // size checked after the decision.
        router->goNamed(QStringLiteral("mensaHomeV2"));
        RoutePage *page = router->pushNamed(
            QStringLiteral("HRGestioneUtenteV2"),
            {{QStringLiteral("infoUtentiHRGestDipendente"), QStringLiteral("iu1")}});
        // The splash, no page, and its document is not loaded meanwhile.
        EXPECT_TRUE(page->awaitingAccess());
        EXPECT_TRUE(page->showingSplash());
        // Time enough for a load started too early to show itself, either as a build or among the
        // loaded values.
        QTest::qWait(20);
        EXPECT_EQ(page->buildCount(), 0);
        EXPECT_FALSE(
            page->params().loadedValues().contains(QStringLiteral("infoUtentiHRGestDipendente")));
        router->decideWaitingPages(); // still undecided: nothing changes
        EXPECT_TRUE(page->awaitingAccess());
        EXPECT_EQ(page->page(), nullptr);

        pending = false;
        router->decideWaitingPages();
        EXPECT_FALSE(page->awaitingAccess());
        EXPECT_FALSE(page->showingSplash());
        // The RoutePage object pushed earlier is still the current one: the decision changes what
        // it shows and neither pushes nor pops, so pointers to it stay valid.
        EXPECT_EQ(router->currentPage(), page);
        EXPECT_EQ(router->pages().size(), 2);
        if (refuse) {
            // The "/" decision in its place, in the same slot of the stack.
            EXPECT_EQ(page->route().name, QStringLiteral("_initialize"));
            EXPECT_EQ(className(page->page()), QStringLiteral("orv::TimeHomeV2Widget"));
            EXPECT_EQ(page->buildCount(), 1);
        } else {
            // Built with its parameters, then again once the document is loaded.
            ASSERT_TRUE(builtTimes(page, 2));
            EXPECT_EQ(recordPath<HRGestioneUtenteV2Widget>(
                          page->page(), &HRGestioneUtenteV2Widget::infoUtentiHRGestDipendente),
                      QStringLiteral("infoUtenti/iu1"));
        }
    }
}

// The account ends without the page doing anything. The guarded page was pushed over "/", and
// afterwards nothing can be popped, so BACK cannot lead to it again.
TEST_F(RouterTest, SigningOutElsewhereLeadsGuardedPageToLogin) {
    router->pushNamed(QStringLiteral("timeCalendarioV2"));
    signedIn = false;
    notifier.update(SignInEvent{false, std::nullopt});
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::UtenteLoginWidget"));
    EXPECT_FALSE(router->canPop());
}

// A location that matches no route is treated like "/": the home page with an account and the
// login page without one. The query in the first location makes no difference.
TEST_F(RouterTest, UnknownLocationShowsTheSignInDecision) {
    router->go(QStringLiteral("/nonEsiste?x=1"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::TimeHomeV2Widget"));
    signedIn = false;
    notifier.update(SignInEvent{false, std::nullopt});
    router->go(QStringLiteral("/nonEsiste"));
    EXPECT_EQ(className(router->currentPage()->page()), QStringLiteral("orv::UtenteLoginWidget"));
}

TEST_F(RouterTest, RootDecisionFollowsSignIn) {
    signedIn = false;
    notifier.update(SignInEvent{false, std::nullopt});
    router->go(QStringLiteral("/"));
    RoutePage *root = router->currentPage();
    EXPECT_EQ(className(root->page()), QStringLiteral("orv::UtenteLoginWidget"));
    signedIn = true;
    notifier.update(SignInEvent{true, QStringLiteral("u7")});
    // The same RoutePage stays and only its widget is replaced. Hold on to the RoutePage, not to
    // the widget, across a change of account.
    EXPECT_EQ(router->currentPage(), root);
    EXPECT_EQ(className(root->page()), QStringLiteral("orv::TimeHomeV2Widget"));
}

TEST_F(RouterTest, SafePopGoesBackOrToTheStart) {
    router->goNamed(QStringLiteral("timeCalendarioV2"));
    RoutePage *pushed = router->pushNamed(QStringLiteral("mensaHomeV2"));
    // With two pages in the stack this is an ordinary pop back to the calendar.
    safePop(pushed->page());
    EXPECT_EQ(router->currentPath(), QStringLiteral("/timeCalendarioV2"));
    // Only one page is left, so there is nothing to pop and the router goes to "/" instead. The
    // page is read again from the router because the first call has already popped the other one.
    safePop(router->currentPage()->page());
    EXPECT_EQ(router->currentPath(), QStringLiteral("/"));
    EXPECT_EQ(router->pages().size(), 1);
}

TEST_F(RouterTest, AuthNavigationOnlyWhileTheCallerIsShown) {
    router->goNamed(QStringLiteral("utenteHomeV2"));
    QWidget *caller = router->currentPage()->page();
    // The flag says whether the caller is still mounted. With false both calls leave the router as
    // it is: the path stays the same and the stack keeps its single page.
    goNamedAuth(caller, false);
    EXPECT_EQ(router->currentPath(), QStringLiteral("/utenteHomeV2"));
    auto ignored = pushNamedAuth(caller, QStringLiteral("utentePrivacyV2"), false);
    EXPECT_EQ(router->pages().size(), 1);

    // Mounted: the pushed page's result comes back when it is popped.
    auto result = pushNamedAuth(caller, QStringLiteral("utentePrivacyV2"), true);
    // The page is open before anyone awaits the task: the push happens in the call itself, and
    // only the result is waited for.
    EXPECT_EQ(router->currentPath(), QStringLiteral("/utentePrivacyV2"));
    // The value given to pop() becomes the result of the waiting task, which can therefore be
    // collected after the page has gone.
    router->pop(QStringLiteral("accettato"));
    EXPECT_EQ(QCoro::waitFor(std::move(result)), QVariant(QStringLiteral("accettato")));

    // Takes no route name: for a mounted caller it leads to the login page and replaces the stack,
    // here even though the account is still signed in.
    goNamedAuth(router->currentPage()->page(), true);
    EXPECT_EQ(router->currentPath(), QStringLiteral("/utenteLogin"));
    EXPECT_EQ(router->pages().size(), 1);
}

TEST_F(RouterTest, PrepareAuthEventSkipsOneRefresh) {
    signedIn = false;
    notifier.update(SignInEvent{false, std::nullopt});
    router->go(QStringLiteral("/"));
    RoutePage *root = router->currentPage();
    // The login page navigates by itself after signing in.
    router->prepareAuthEvent();
    // This would normally turn "/" into the home page at once. Because the event was announced,
    // the login page stays and can navigate by itself.
    signedIn = true;
    notifier.update(SignInEvent{true, QStringLiteral("u1")});
    EXPECT_EQ(className(root->page()), QStringLiteral("orv::UtenteLoginWidget"));
    // A different account is needed to show that the skip is used up: a second event for u1 would
    // cause no refresh in any case.
    notifier.update(SignInEvent{true, QStringLiteral("u2")});
    EXPECT_EQ(className(root->page()), QStringLiteral("orv::TimeHomeV2Widget"));
}

TEST_F(RouterTest, SplashCoversEveryRouteUntilItEnds) {
    // The fixture's notifier has already ended its splash, so this test needs one of its own. It
    // is declared before the router that uses it and so outlives it.
    AppStateNotifier fresh;
    auto splashRouter = createRouter(&fresh);
    RoutePage *pushed = splashRouter->pushNamed(
        QStringLiteral("HRGestioneUtenteV2"),
        {{QStringLiteral("infoUtentiHRGestDipendente"), QStringLiteral("iu1")}});
    EXPECT_TRUE(pushed->showingSplash());
    EXPECT_EQ(pushed->page(), nullptr);
    fresh.update(SignInEvent{true, QStringLiteral("u1")});
    EXPECT_TRUE(pushed->showingSplash()); // the 1000 ms are not over
    // The account is already known, so the end of the splash is the last condition and the page is
    // built within this call.
    fresh.stopShowingSplashImage();
    EXPECT_FALSE(pushed->showingSplash());
    EXPECT_EQ(className(pushed->page()), QStringLiteral("orv::HRGestioneUtenteV2Widget"));
}

TEST_F(RouterTest, PageWrapperSurroundsEveryShownPage) {
    int wrapped = 0;
    // The hook puts the page inside its frame and returns the frame to be shown. RoutePage::page()
    // must still give the inner page, and AppRouter::of() must find the router through the extra
    // parent.
    navHooks().wrapPage = [&wrapped](QWidget *page) {
        ++wrapped;
        auto *frame = new QWidget();
        frame->setObjectName(QStringLiteral("wrapper"));
        page->setParent(frame);
        return frame;
    };
    RoutePage *page = router->pushNamed(QStringLiteral("mensaHomeV2"));
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(page->page()->parentWidget()->objectName(), QStringLiteral("wrapper"));
    EXPECT_EQ(AppRouter::of(page->page()), router.get());
}

// Tab on a page follows what the reader sees, not the order the widgets were
// made in (a part rebuilt after loading comes last in Qt's own chain).
TEST_F(RouterTest, TabOnAPageFollowsTheVisualOrder) {
    QPointer<QLineEdit> top;
    QPointer<QLineEdit> bottom;
    // The lower field is made first, so the order of creation would lead from bottom to top. By
    // position, 20 comes before 200, and that is the order Tab must follow. The real page is
    // hidden so that its own fields take no part.
    navHooks().wrapPage = [&](QWidget *page) {
        auto *frame = new QWidget();
        page->setParent(frame);
        page->hide();
        bottom = new QLineEdit(frame);
        bottom->setGeometry(10, 200, 200, 30);
        top = new QLineEdit(frame);
        top->setGeometry(10, 20, 200, 30);
        return frame;
    };
    RoutePage *page = router->pushNamed(QStringLiteral("mensaHomeV2"));
    ASSERT_TRUE(page && top && bottom);
    QWidget *window = page->window();
    // Keyboard focus needs a shown and active window, and may arrive only after some events have
    // run; hence the wait before the first key.
    window->resize(400, 400);
    window->show();
    QApplication::setActiveWindow(window);
    top->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->hasFocus(); }, 2000));
    QTest::keyClick(top, Qt::Key_Tab);
    EXPECT_TRUE(bottom->hasFocus());
    // Shift and Tab reach Qt as the Backtab key, so going back is tested with that key and the
    // modifier.
    QTest::keyClick(bottom, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(top->hasFocus());
}

// One transition of the notifier: the state it starts from, the event that follows, and whether
// changed must be emitted.
struct NotifierStep {
    const char *name;
    // Empty means that the notifier has not yet received any event, which is not the same as a
    // signed-out account.
    std::optional<SignInEvent> previous;
    // Whether prepareAuthEvent() is called just before the event under test.
    bool prepared;
    SignInEvent next;
    bool notifies;
};
void PrintTo(const NotifierStep &row, std::ostream *os) {
    *os << row.name;
}

class NotifierRule : public ::testing::TestWithParam<NotifierStep> {};

TEST_P(NotifierRule, RefreshesOnlyOnAChangeOfAccount) {
    const NotifierStep &step = GetParam();
    AppStateNotifier notifier;
    if (step.previous)
        notifier.update(*step.previous);
    if (step.prepared)
        notifier.prepareAuthEvent();
    int notified = 0;
    // Connected only now, so the signal caused by the starting event is not counted.
    QObject::connect(&notifier, &AppStateNotifier::changed, [&notified] { ++notified; });
    notifier.update(step.next);
    EXPECT_EQ(notified, step.notifies ? 1 : 0);
    // True after every step, the prepared one included: the event that was kept silent also ends
    // the skip, so the next change refreshes again.
    EXPECT_TRUE(notifier.refreshOnAuthChange());
    // The new account is stored even when no signal goes out, so user() is right after a silent
    // event too.
    EXPECT_EQ(notifier.user(), step.next);
}

// The signed-out state and two accounts are enough for each kind of change: signing in, signing
// out, the same account again and another one.
const SignInEvent kOut{false, std::nullopt};
const SignInEvent kU1{true, QStringLiteral("u1")};
const SignInEvent kU2{true, QStringLiteral("u2")};

// The rows otherUid and prepared make the same change from u1 to u2 and differ only in the
// preparation, which turns one signal into none. A repeated u1 is silent without it.
INSTANTIATE_TEST_SUITE_P(Steps, NotifierRule,
                         ::testing::Values(NotifierStep{"first", std::nullopt, false, kU1, true},
                                           NotifierStep{"sameUid", kU1, false, kU1, false},
                                           NotifierStep{"otherUid", kU1, false, kU2, true},
                                           NotifierStep{"signOut", kU1, false, kOut, true},
                                           NotifierStep{"fromSignedOut", kOut, false, kU1, true},
                                           NotifierStep{"prepared", kU1, true, kU2, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orv
