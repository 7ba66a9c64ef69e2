/*
 * Opens notifications through local messaging and checks which route, parameters, busy signals and
 * console lines come out. A message naming a page reaches the handler wrapped around each routed
 * page, which reads its parameters and pushes that page; a message carrying a kind goes through
 * the notification router, which replaces the stack. PushTest builds the router by hand over the
 * session fixture, while RootSessionTest starts the whole MyApp with the session hooks installed.
 * Hooks, AppStateNotifier and the handled message ids belong to the process, so both fixtures
 * reset them before and after each test.
 */
#include "session_fixture.h"

#include "auth/session_hooks.h"
#include "backend/push_notifications/push_notifications_util.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "main/my_app.h"
#include "platform/messaging/messaging.h"
#include "tessel_flow/router/rotte.h"
#include "tessel_flow/router/routes/nav_routes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// A null parameterData leaves the key out altogether; an empty but non-null text would still
// insert it. A null id is passed on as it is, which gives a message that cannot be recognised when
// it is repeated.
messaging::RemoteMessage pageMessage(const QString &id, const QString &page,
                                     const QString &parameterData = QString()) {
    messaging::RemoteMessage m;
    m.id = id;
    m.data.insert(QStringLiteral("initialPageName"), page);
    if (!parameterData.isNull())
        m.data.insert(QStringLiteral("parameterData"), parameterData);
    return m;
}

// The record a parameter holds; none for anything else.
template <typename R> std::optional<R> as(const QVariant &value) {
    // The stored type must match exactly before the cast of constData() is valid. A path left as a
    // QString therefore gives nullopt, where value<R>() would quietly give a default record.
    if (value.metaType() != QMetaType::fromType<R>())
        return std::nullopt;
    return *static_cast<const R *>(value.constData());
}

// Message data holds texts, so the parameters travel as one JSON text under a single key.
QString json(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The routed pages of the application, shown after the splash with an account
// signed in, every page wrapped as the start-up wraps it.
class PushTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Hooks are cleared before installation so that nothing set by an earlier test survives
        // into the router created below.
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        m_messaging = std::make_shared<messaging::LocalMessaging>();
        // The root hooks go into a local that is dropped with SetUp, because this fixture has no
        // MyApp to use them; only the navigation hooks stay in force.
        RootHooks root;
        installSessionHooks(root, navHooks(), m_auth, m_messaging);
        // Set after installSessionHooks, which is handed the same hooks, so that this answer is
        // the one that stands. No embedded account is signed in here; the router is only told that
        // one is.
        navHooks().isSignedIn = [] { return true; };
        m_router = createRouter(AppStateNotifier::instance());
        m_window = new QWidget();
        auto *layout = new QVBoxLayout(m_window);
        layout->addWidget(m_router->navigator());
        m_window->resize(1000, 800);
        m_window->show();
        // The notifier gets a made-up uid, enough to count as signed in. The splash must be ended
        // as well, since the handler is not around a page while the splash is showing.
        AppStateNotifier::instance()->update(SignInEvent{true, QStringLiteral("u1")});
        AppStateNotifier::instance()->stopShowingSplashImage();
        settle();
        // The database makes up these ids, so the tests build their document paths from the
        // members, for example "infoUtenti/" followed by m_infoId.
        m_infoId = addDoc(InfoUtentiRecord::collection(),
                          createInfoUtentiRecordData({.nomeUtente = QStringLiteral("Anna")}));
        m_menuId = addDoc(App2MenuRecord::collection(),
                          createApp2MenuRecordData({.name = QStringLiteral("Lasagne")}));
        m_ordineId = addDoc(App2OrdiniRecord::collection(),
                            createApp2OrdiniRecordData({.nome = QStringLiteral("Lasagne")}));
        m_userId = addDoc(UsersRecord::collection(),
                          createUsersRecordData({.email = QStringLiteral("capo@example.com")}));
    }
    void TearDown() override {
        // The router goes while the window holding its navigator still exists, and the hooks are
        // cleared only after both are gone, so that no live page meets emptied hooks.
        m_router.reset();
        delete m_window;
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        SessionTest::TearDown();
    }

    // A failed write is recorded without stopping the test and gives an empty id, so later checks
    // on paths built from it fail too.
    QString addDoc(const db::CollectionReference &collection, const db::Map &data) {
        const auto added = run(firestore().add(collection, data));
        EXPECT_TRUE(added.ok());
        return added.ok() ? added.value().id() : QString();
    }

    // Opens a message as the user would, and lets it be handled.
    void open(const messaging::RemoteMessage &message) {
        // Handling may read documents before it navigates, so the stack and the busy state are
        // meaningful only after settle().
        m_messaging->injectOpenedMessage(message);
        settle();
    }

    RoutePage *top() const { return m_router->currentPage(); }
    // An empty stack gives an empty name and an empty map, so a failed navigation shows up as a
    // mismatch and not as a crash.
    QString topName() const { return top() ? top()->routerState().name : QString(); }
    QVariantMap topExtra() const { return top() ? top()->routerState().extra : QVariantMap(); }
    // Each page past the splash has its own handler, so this must be asked again after a
    // navigation; a pointer kept from before belongs to a page further down or already gone.
    PushNotificationsHandler *topHandler() const {
        return top() ? top()->findChild<PushNotificationsHandler *>() : nullptr;
    }

    // Kept as the local type because the tests inject messages through it; the hooks were given
    // the same object.
    std::shared_ptr<messaging::LocalMessaging> m_messaging;
    std::unique_ptr<AppRouter> m_router;
    QWidget *m_window = nullptr;
    QString m_infoId;
    QString m_menuId;
    QString m_ordineId;
    QString m_userId;
};

TEST_F(PushTest, EveryPageOfTheMapOpensOncePerMessage) {
    // Pins the size of the map, so a page added or removed there needs this number changed along
    // with it.
    ASSERT_EQ(parametersBuilderMap().size(), 38u);
    ASSERT_TRUE(topHandler()) << "the routed page is wrapped";
    int i = 0;
    for (const auto &[name, builder] : parametersBuilderMap()) {
        SCOPED_TRACE(name.toStdString());
        const int depth = static_cast<int>(m_router->pages().size());
        // Ids run from m-1 to m-38, because a repeated id would be ignored. The parameter is one
        // that no page knows, and the page must open in spite of it.
        const auto message = pageMessage(QStringLiteral("m-%1").arg(++i), name,
                                         QStringLiteral("{\"sconosciuto\":1}"));
        open(message);
        // Pages pile up through the loop, hence the depth taken afresh each round; this page ends
        // where it began and skips the checks below, including the one for repeats.
        if (name == QLatin1String("HRCredenzialiUtenteV2")) {
            // Without its employee record this page says so and leaves by itself.
            EXPECT_EQ(m_router->pages().size(), depth);
            continue;
        }
        EXPECT_EQ(topName(), name);
        EXPECT_EQ(m_router->pages().size(), depth + 1);
        ASSERT_TRUE(topHandler());
        EXPECT_FALSE(topHandler()->busy());
        // The repeat arrives while the newly opened page is on top, so the record of handled ids
        // has to be shared by the handlers and not kept by the one that opened the page.
        open(message); // the same message again opens nothing
        EXPECT_EQ(m_router->pages().size(), depth + 1);
    }
}

TEST_F(PushTest, ParametersArriveReadAsTheirPageExpects) {
    const QString info = QStringLiteral("infoUtenti/") + m_infoId;
    const QString user = QStringLiteral("users/") + m_userId;
    // One capture spans the whole test, so the console checks further down look for texts specific
    // enough not to match an earlier message.
    ConsoleCapture console;

    open(pageMessage(QStringLiteral("a"), QStringLiteral("HRGestioneUtenteV2"),
                     json({{QStringLiteral("infoUtentiHRGestDipendente"), info}})));
    ASSERT_EQ(topName(), QStringLiteral("HRGestioneUtenteV2"));
    // The message carried only a path; what reaches the page is the loaded document, which is why
    // the record type and a field of it are checked.
    const auto record =
        as<InfoUtentiRecord>(topExtra().value(QStringLiteral("infoUtentiHRGestDipendente")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nomeUtente(), QStringLiteral("Anna"));

    // One message mixes the kinds of parameter: a date in milliseconds, whole numbers, a document
    // path and a plain text. How a value is read depends on the parameter it is given for: 0
    // becomes a date while 7 stays a number.
    open(pageMessage(QStringLiteral("b"), QStringLiteral("ChefPopUp"),
                     json({{QStringLiteral("ordineClienteGiornataDataMenu"), 0},
                           {QStringLiteral("ordineClienteGiornataIdUser"), 7},
                           {QStringLiteral("statoCarrello"), 2},
                           {QStringLiteral("documentoListaUtenti"), info},
                           {QStringLiteral("nomeUtente"), QStringLiteral("Anna")}})));
    ASSERT_EQ(topName(), QStringLiteral("ChefPopUp"));
    QVariantMap extra = topExtra();
    const QDateTime epoch =
        extra.value(QStringLiteral("ordineClienteGiornataDataMenu")).toDateTime();
    // Zero is a real date and not a missing one: 0 ms is 1 January 1970, 01:00 in Rome. The same
    // instant in another zone would pass this check, so the zone is compared separately.
    EXPECT_EQ(epoch.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(epoch.timeZone(), core::romeTimeZone());
    EXPECT_EQ(extra.value(QStringLiteral("ordineClienteGiornataIdUser")),
              QVariant::fromValue(qint64(7)));
    EXPECT_EQ(extra.value(QStringLiteral("statoCarrello")), QVariant::fromValue(qint64(2)));
    EXPECT_EQ(extra.value(QStringLiteral("nomeUtente")), QVariant(QStringLiteral("Anna")));
    EXPECT_TRUE(as<InfoUtentiRecord>(extra.value(QStringLiteral("documentoListaUtenti"))));

    // The same users path is sent twice on purpose. As ricevoQuadroRef it stays a reference with
    // its path unchanged, as ricevoQuadro it is loaded into a record.
    open(pageMessage(QStringLiteral("c"), QStringLiteral("HRConfermaQuadroV2"),
                     json({{QStringLiteral("ricevoUtente"), info},
                           {QStringLiteral("ricevoQuadroRef"), user},
                           {QStringLiteral("ricevoQuadro"), user}})));
    ASSERT_EQ(topName(), QStringLiteral("HRConfermaQuadroV2"));
    extra = topExtra();
    EXPECT_EQ(extra.value(QStringLiteral("ricevoQuadroRef")).value<db::DocumentReference>().path(),
              user);
    const auto quadro = as<UsersRecord>(extra.value(QStringLiteral("ricevoQuadro")));
    ASSERT_TRUE(quadro);
    EXPECT_EQ(quadro->email(), QStringLiteral("capo@example.com"));
    EXPECT_TRUE(as<InfoUtentiRecord>(extra.value(QStringLiteral("ricevoUtente"))));

    // This parameter and the next take their documents from app2Menu and app2Ordini, so the
    // collection and record type are chosen per parameter.
    open(pageMessage(QStringLiteral("d"), QStringLiteral("mensaOrdinaProdottoV2"),
                     json({{QStringLiteral("prodottoSelezionatoDaMenu"),
                            QStringLiteral("app2Menu/") + m_menuId}})));
    const auto menu =
        as<App2MenuRecord>(topExtra().value(QStringLiteral("prodottoSelezionatoDaMenu")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->name(), QStringLiteral("Lasagne"));
    open(pageMessage(QStringLiteral("e"), QStringLiteral("mensaAnnullaOrdineV2"),
                     json({{QStringLiteral("prodottoSelezionatoDaListaOrdini"),
                            QStringLiteral("app2Ordini/") + m_ordineId}})));
    EXPECT_TRUE(
        as<App2OrdiniRecord>(topExtra().value(QStringLiteral("prodottoSelezionatoDaListaOrdini"))));

    // The dish page never takes a dish to copy from a notification.
    open(pageMessage(
        QStringLiteral("f"), QStringLiteral("ChefCreaPiattoV2"),
        json({{QStringLiteral("piattoDaDuplicare"), QStringLiteral("app2Menu/") + m_menuId}})));
    EXPECT_EQ(topName(), QStringLiteral("ChefCreaPiattoV2"));
    EXPECT_TRUE(topExtra().isEmpty());

    // A number written as a text is not read as a number.
    open(pageMessage(QStringLiteral("g"), QStringLiteral("utenteCambioEmailV2"),
                     json({{QStringLiteral("statoPagina"), QStringLiteral("2")}})));
    // One unreadable parameter does not hold the page back: it opens with the parameter left out
    // and a console line naming it.
    EXPECT_EQ(topName(), QStringLiteral("utenteCambioEmailV2"));
    EXPECT_TRUE(topExtra().isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("Error parsing parameter \"statoPagina\": ")));
    open(pageMessage(QStringLiteral("h"), QStringLiteral("utentePrivacyV2"),
                     json({{QStringLiteral("statoPagina"), 2}})));
    // The same parameter name sent as the JSON number 2 does arrive, so the text form was the only
    // reason for the drop above.
    EXPECT_EQ(topExtra().value(QStringLiteral("statoPagina")), QVariant::fromValue(qint64(2)));

    // Parameter data that is not JSON: the page opens without parameters.
    open(pageMessage(QStringLiteral("i"), QStringLiteral("HRorariUtenteV2"),
                     QStringLiteral("{rotto")));
    EXPECT_EQ(topName(), QStringLiteral("HRorariUtenteV2"));
    EXPECT_TRUE(topExtra().isEmpty());
    // Text that cannot be parsed as a whole is reported with other words than a single bad
    // parameter, so the earlier statoPagina line cannot satisfy this check.
    EXPECT_TRUE(console.contains(QStringLiteral("Error parsing parameter data: ")));
}

TEST_F(PushTest, DocumentPathsOutsideTheExpectedCollectionAreDropped) {
    // The value is a QJsonValue and not a text so that a row can also send a number where a path
    // belongs.
    struct Row {
        const char *name;
        QJsonValue value;
    };
    // The accepted form is exactly collection and id, as in "infoUtenti/" plus an id. Rows built
    // on m_infoId or m_userId name documents that exist, so what rejects them is the shape or the
    // collection of the path and not a failed read.
    const std::vector<Row> rows = {
        {"another collection", QStringLiteral("users/") + m_userId},
        {"a subcollection", QStringLiteral("infoUtenti/") + m_infoId + QStringLiteral("/x/y")},
        {"no id", QStringLiteral("infoUtenti/")},
        {"collection only", QStringLiteral("infoUtenti")},
        {"bare id", m_infoId},
        {"leading slash", QStringLiteral("/infoUtenti/") + m_infoId},
        {"dot-dot id", QStringLiteral("infoUtenti/..")},
        {"reserved id", QStringLiteral("infoUtenti/__x__")},
        {"not a text", 42},
    };
    int i = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture for each row keeps the line of one row from satisfying the check of the
        // next.
        ConsoleCapture console;
        // Each row needs its own id, bad-1 to bad-9, or the second row would already be skipped as
        // a repeat.
        open(pageMessage(QStringLiteral("bad-%1").arg(++i), QStringLiteral("HRGestioneUtenteV2"),
                         json({{QStringLiteral("infoUtentiHRGestDipendente"), row.value}})));
        EXPECT_EQ(topName(), QStringLiteral("HRGestioneUtenteV2"));
        EXPECT_FALSE(topExtra().contains(QStringLiteral("infoUtentiHRGestDipendente")));
        // From the second row on, the page underneath has the same name, so this line is what
        // shows that the message of this row was really read.
        EXPECT_TRUE(console.contains(
            QStringLiteral("Error parsing parameter \"infoUtentiHRGestDipendente\": ")));
    }

    // A reference must name a users document too.
    open(pageMessage(QStringLiteral("bad-ref"), QStringLiteral("HRConfermaResponsabileV2"),
                     json({{QStringLiteral("ricevoResponsabileRef"),
                            QStringLiteral("infoUtenti/") + m_infoId}})));
    // The reference is never loaded, yet its collection is still checked; as with the records, the
    // page opens without it.
    EXPECT_EQ(topName(), QStringLiteral("HRConfermaResponsabileV2"));
    EXPECT_FALSE(topExtra().contains(QStringLiteral("ricevoResponsabileRef")));
}

TEST_F(PushTest, AMissingDocumentOpensNothingAndIsNotTriedAgain) {
    ConsoleCapture console;
    const int depth = static_cast<int>(m_router->pages().size());
    // Nothing is pushed in this test, so the handler on top stays the same and one spy sees both
    // messages.
    QSignalSpy busy(topHandler(), &PushNotificationsHandler::busyChanged);
    // The path has the right form and collection, so it passes the checks on its text and fails
    // only when the document is read. That stops the whole opening, while a malformed path costs
    // just the parameter.
    const auto message =
        pageMessage(QStringLiteral("missing"), QStringLiteral("HRGestioneUtenteV2"),
                    json({{QStringLiteral("infoUtentiHRGestDipendente"),
                           QStringLiteral("infoUtenti/nessuno")}}));
    open(message);
    EXPECT_EQ(m_router->pages().size(), depth);
    EXPECT_EQ(console.count(QStringLiteral("Error: ")), 1);
    EXPECT_FALSE(topHandler()->busy());
    // One signal for going busy and one for coming back; the failed read must end the busy state
    // too, or the page would stay covered.
    EXPECT_EQ(busy.count(), 2);
    // The id counts as handled although nothing opened, so the second delivery neither reads again
    // nor adds a second error line.
    open(message);
    EXPECT_EQ(console.count(QStringLiteral("Error: ")), 1);
    EXPECT_TRUE(handledMessageIds().contains(QStringLiteral("missing")));
}

TEST_F(PushTest, PageWithoutEntryOpensNothingAfterTheBusyImage) {
    const int depth = static_cast<int>(m_router->pages().size());
    QSignalSpy busy(topHandler(), &PushNotificationsHandler::busyChanged);
    // The name is given but has no entry in the map, so the handler goes through its busy state
    // and then has nothing to push.
    open(pageMessage(QStringLiteral("p"), QStringLiteral("ProfiloAzienda")));
    EXPECT_EQ(m_router->pages().size(), depth);
    // An ASSERT, because the lines below index into the recorded signals: the first at() picks the
    // signal, the second its argument.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    ConsoleCapture console;
    // Without initialPageName there is nothing to look up; this case leaves an error line and the
    // stack as it was.
    messaging::RemoteMessage noName;
    noName.id = QStringLiteral("no-name");
    open(noName);
    EXPECT_EQ(m_router->pages().size(), depth);
    EXPECT_TRUE(console.contains(QStringLiteral("Error: ")));
}

TEST_F(PushTest, LaunchingMessageOpensOnceAndMessagesWithoutIdEachOnce) {
    // The launching message is read by every handler that starts; the one in
    // place read it already, so it arrives again through the stream only.
    m_messaging->injectLaunchingMessage(
        pageMessage(QStringLiteral("l"), QStringLiteral("timeHomeV2")));
    // go replaces the stack with a new page, whose new handler reads the launching message and
    // pushes timeHomeV2 on top of it.
    m_router->go(QStringLiteral("/mensaHomeV2"));
    settle();
    ASSERT_EQ(topName(), QStringLiteral("timeHomeV2"));
    // Depth is 2 here, mensaHomeV2 with timeHomeV2 above it. The repeat of "l" adds nothing,
    // sibeChat makes 3, and the two messages without id at the end make 5.
    const int depth = static_cast<int>(m_router->pages().size());
    open(pageMessage(QStringLiteral("l"), QStringLiteral("timeHomeV2")));
    // Pushing a page starts yet another handler that reads the launching message; its id is
    // already handled, so SibeChat stays on top.
    m_router->push(QStringLiteral("/sibeChat"));
    settle();
    EXPECT_EQ(m_router->pages().size(), depth + 1);
    EXPECT_EQ(topName(), QStringLiteral("SibeChat"));

    // Without an id there is nothing to remember, so two equal messages count as two and each
    // opens its page.
    open(pageMessage(QString(), QStringLiteral("mensaHomeV2")));
    open(pageMessage(QString(), QStringLiteral("mensaHomeV2")));
    EXPECT_EQ(m_router->pages().size(), depth + 3);
}

// --- Opened notifications routed by their kind ------------------------------

// Each kind of the route table leads to its own route, named once; every kind
// and every page a notification may open is a route of the router.
TEST(TabellaNotifiche, OgniTipoPortaAUnaRottaDelRouter) {
    // Only the names are needed, so the route table is read without a notifier and no router or
    // session is built.
    QSet<QString> rotte;
    for (const FFRoute &r : routeTable(nullptr))
        rotte.insert(r.name);
    // Gathered across the rows, so a kind listed under two routes is caught when it turns up the
    // second time.
    QSet<QString> tipi;
    for (const DescrizioneRotta &d : tabellaRotte()) {
        for (const QString &tipo : d.tipiNotifica) {
            SCOPED_TRACE(tipo.toStdString());
            EXPECT_FALSE(tipi.contains(tipo)) << "named by two routes";
            tipi.insert(tipo);
            EXPECT_EQ(routeForNotificationType(tipo), d.nome);
            EXPECT_TRUE(rotte.contains(d.nome));
        }
        // Checked in both directions: a row marked as openable must have a builder, and a row not
        // marked must have none.
        EXPECT_EQ(parametersBuilderFor(d.nome) != nullptr, d.apribileDaNotifica)
            << d.nome.toStdString();
    }
    // With no kinds in the table the inner loop would check nothing and still pass.
    EXPECT_FALSE(tipi.isEmpty());
    // The loop above starts from the table; this one starts from the map and so catches an entry
    // whose route does not exist.
    for (const auto &[nome, builder] : parametersBuilderMap())
        EXPECT_TRUE(rotte.contains(nome)) << nome.toStdString();
    EXPECT_FALSE(routeForNotificationType(QStringLiteral("trasferta")));
}

TEST_F(PushTest, KindsLeadToTheirPages) {
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("richiesta"), QStringLiteral("timeQuadriPermessiV2")},
        {QStringLiteral("timbratura"), QStringLiteral("timeQuadriTimbratureV2")},
        {QStringLiteral("ferie"), QStringLiteral("timeQuadriFerieV2")},
        {QStringLiteral("approvazione_timbratura"), QStringLiteral("timeCalendarioV2")},
        {QStringLiteral("rifiuto_timbratura"), QStringLiteral("timeCalendarioV2")},
        {QStringLiteral("approvazione_permessi"), QStringLiteral("timeQuadriPermessiV2")},
        {QStringLiteral("rifiuto_permessi"), QStringLiteral("timeQuadriPermessiV2")},
        {QStringLiteral("approvazione_ferie"), QStringLiteral("timeQuadriFerieV2")},
        {QStringLiteral("rifiuto_ferie"), QStringLiteral("timeQuadriFerieV2")},
    };
    for (const auto &[type, route] : rows) {
        SCOPED_TRACE(type.toStdString());
        // Neighbouring rows share a route, such as the two that lead to timeCalendarioV2. Going
        // home first makes sure the route seen afterwards comes from this row.
        m_router->go(QStringLiteral("/utenteHomeV2"));
        messaging::RemoteMessage m;
        m.data.insert(QStringLiteral("type"), type);
        m.data.insert(QStringLiteral("richiestaId"), QStringLiteral("r1"));
        ConsoleCapture console;
        // Called directly and without settling, since routing by kind happens within the call.
        // m_page lies outside the router's window, so the widget handed over need not be a routed
        // page.
        handleNotificationMessage(m, m_page);
        EXPECT_EQ(topName(), route);
        EXPECT_EQ(m_router->pages().size(), 1) << "go replaces the stack";
        EXPECT_TRUE(console.contains(QStringLiteral("📱 Notifica aperta - Type: ") + type +
                                     QStringLiteral(", ID: r1")));
    }
    m_router->go(QStringLiteral("/utenteHomeV2"));
    ConsoleCapture console;
    messaging::RemoteMessage other;
    other.data.insert(QStringLiteral("type"), QStringLiteral("trasferta"));
    // Neither an unknown kind nor a message without one may navigate. Absent values are written as
    // "null" in the console, for the kind as well as for the id.
    handleNotificationMessage(other, m_page);
    handleNotificationMessage(messaging::RemoteMessage(), m_page);
    EXPECT_EQ(topName(), QStringLiteral("utenteHomeV2"));
    EXPECT_TRUE(console.contains(QStringLiteral("📱 Notifica aperta - Type: trasferta, ID: null")));
    EXPECT_TRUE(console.contains(QStringLiteral("⚠️ Type non riconosciuto: trasferta")));
    EXPECT_TRUE(console.contains(QStringLiteral("⚠️ Type non riconosciuto: null")));
}

TEST_F(PushTest, LaunchingKindIsRoutedOnceHoweverOftenThePageOpens) {
    messaging::RemoteMessage launching;
    launching.data.insert(QStringLiteral("type"), QStringLiteral("ferie"));
    m_messaging->injectLaunchingMessage(launching);

    // Stands for the starting page; the test owns its lifetime, because deleting it is what ends
    // the listening.
    auto *home = new QWidget(m_page);
    notificationHandleNotificationOpen(home);
    // The launching message waits 500 ms before it is routed: after 499 ms nothing has moved, and
    // one more millisecond brings the page.
    m_clock.advance(499ms);
    EXPECT_NE(topName(), QStringLiteral("timeQuadriFerieV2"));
    m_clock.advance(1ms);
    EXPECT_EQ(topName(), QStringLiteral("timeQuadriFerieV2"));

    // The page opens again: no second routing, no second listener.
    m_router->go(QStringLiteral("/mensaHomeV2"));
    notificationHandleNotificationOpen(home);
    // A whole further wait passes, enough for a second routing if the launching message had been
    // taken again.
    m_clock.advance(500ms);
    EXPECT_EQ(topName(), QStringLiteral("mensaHomeV2"));
    // Created after the go above, so it counts only the moves that follow. A second listener on
    // the stream would show as a second move.
    QSignalSpy moves(m_router.get(), &AppRouter::locationChanged);
    messaging::RemoteMessage opened;
    opened.data.insert(QStringLiteral("type"), QStringLiteral("approvazione_timbratura"));
    m_messaging->injectOpenedMessage(opened);
    // A message opened while running is routed at once, without the wait that the launching one
    // goes through.
    EXPECT_EQ(topName(), QStringLiteral("timeCalendarioV2"));
    EXPECT_EQ(moves.count(), 1);

    // Once the starting page is gone, opened messages are ignored.
    delete home;
    m_messaging->injectOpenedMessage(opened);
    EXPECT_EQ(moves.count(), 1);
}

TEST_F(PushTest, PageLeftWithinTheWaitRoutesNothing) {
    messaging::RemoteMessage launching;
    launching.data.insert(QStringLiteral("type"), QStringLiteral("ferie"));
    m_messaging->injectLaunchingMessage(launching);
    auto *home = new QWidget(m_page);
    notificationHandleNotificationOpen(home);
    m_clock.advance(200ms);
    // The page goes 200 ms into the wait; with the 300 ms below the full 500 ms pass, so the
    // pending routing comes due with nobody left to do it.
    delete home;
    m_clock.advance(300ms);
    messaging::RemoteMessage opened;
    opened.data.insert(QStringLiteral("type"), QStringLiteral("ferie"));
    m_messaging->injectOpenedMessage(opened);
    // The launching and the opened message both lead to this route, so one check covers the
    // dropped wait and the ended listening.
    EXPECT_NE(topName(), QStringLiteral("timeQuadriFerieV2"));
}

TEST_F(PushTest, NoPushTokenOnThisPlatform) {
    // Asked before anyone signs in: the answer depends on the platform and comes back as a text,
    // not as a failure.
    EXPECT_EQ(run(salvaTokenFCM()), QStringLiteral("SKIP: piattaforma senza push FCM"));
    const QString uid = createAccount(QStringLiteral("anna@example.com"));
    const db::Map data = createUsersRecordData({.email = QStringLiteral("anna@example.com")});
    ASSERT_TRUE(run(firestore().set(UsersRecord::collection().doc(uid), data)).ok());
    int tokens = 0;
    // Subscribed before the sign-in, so a token sent because of it would be counted.
    core::Subscription subscription =
        fcmTokenUserStream().subscribe([&](const QString &) { ++tokens; });
    ASSERT_TRUE(run(m_auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                       QString::fromLatin1(kPassword)))
                    .ok());
    settle();
    // Shows that the sign-in went through and the users document was read, so the zero below means
    // no token and not no user.
    EXPECT_TRUE(currentUserRecord());
    EXPECT_EQ(tokens, 0);
}

// --- The root with the session plugged in ------------------------------------

class RootSessionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        m_messaging = std::make_shared<messaging::LocalMessaging>();
        // Here the real root hooks are filled. MyApp is left to the test, which can then prepare
        // accounts before the root starts.
        installSessionHooks(rootHooks(), navHooks(), m_auth, m_messaging);
    }
    void TearDown() override {
        // The root goes first, while its hooks, the accounts and the database are still in place.
        delete m_app;
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        SessionTest::TearDown();
    }

    std::shared_ptr<messaging::LocalMessaging> m_messaging;
    MyApp *m_app = nullptr;
};

TEST_F(RootSessionTest, RootFollowsTheSignedInUserAndWrapsPagesAfterTheSplash) {
    const QString uid = createAccount(QStringLiteral("anna@example.com"));
    m_app = new MyApp();
    m_app->resize(1000, 700);
    m_app->show();
    settle();
    RoutePage *page = m_app->router()->currentPage();
    ASSERT_TRUE(page);
    // While the splash shows, the page has no handler around it and the signed-out state has not
    // been passed on yet.
    EXPECT_TRUE(page->showingSplash());
    EXPECT_FALSE(page->findChild<PushNotificationsHandler *>());
    EXPECT_FALSE(currentUser());

    // The signed-out start is held back for one second, so this advance is what lets the root
    // settle on nobody being signed in.
    m_clock.advance(1000ms);
    settle();
    // Asked again, since the page may have been replaced when the splash ended.
    page = m_app->router()->currentPage();
    ASSERT_FALSE(page->showingSplash());
    EXPECT_EQ(QString::fromLatin1(page->page()->metaObject()->className()),
              QStringLiteral("orv::UtenteLoginWidget"));
    ASSERT_TRUE(page->findChild<PushNotificationsHandler *>());
    // The handler wraps the page and reports the wrapped widget itself, which is the login page
    // here.
    EXPECT_EQ(page->findChild<PushNotificationsHandler *>()->page(), page->page());

    ASSERT_TRUE(run(authManager().signInWithEmail(page->page(), QStringLiteral("anna@example.com"),
                                                  QString::fromLatin1(kPassword))));
    settle();
    EXPECT_TRUE(AppStateNotifier::instance()->loggedIn());
    EXPECT_EQ(AppStateNotifier::instance()->user()->uid, uid);

    // The root keeps the users record followed.
    const db::Map renamed = createUsersRecordData({.displayName = QStringLiteral("Anna")});
    // The change is written straight to the database, so the new name can reach
    // currentUserDisplayName() only through the record being followed.
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), renamed)).ok());
    settle();
    EXPECT_EQ(currentUserDisplayName(), QStringLiteral("Anna"));

    run(authManager().signOut());
    settle();
    EXPECT_FALSE(AppStateNotifier::instance()->loggedIn());
    EXPECT_FALSE(currentUserRecord());
}

} // namespace
} // namespace orv::test
