// The library's real start-up on the cloud backends: the cloud database's
// emulator, with its first data given by the admin tool, and the cloud
// sign-in against its own emulator. A write by another client reaches the
// open page without a restart.
#include "backend/firestore.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "main/main.h"
#include "main/my_app.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/cloud/cloud_database.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/peers/firestore_emulator.h"
#include "tests/support/console_capture.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"

#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using orv::test::FirebaseEmulator;
using orv::test::FirestoreEmulator;
using orv::test::run;

const QString kProject = QStringLiteral("demo-startup");

QString stampOf(const QDateTime &t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// The first data: the account's record and its day with one clock-in.
QByteArray firstData(const QString &uid, const QString &dayCode, const QDateTime &clockIn) {
    return QStringLiteral(R"({"documents": [
  {"path": "users/%1", "fields": {"email": "anna@example.com", "livelloGestione": "QuadroHR",
   "azienda": "AZ1", "numeroID": 7}},
  {"path": "timeComputoGiornaliero/g1", "fields": {"azienda": "AZ1", "codiceTimbrComp": "%2",
   "numTimb": 1, "stato": "presente", "timbrature": [{"$timestamp": "%3"}]}}
], "accounts": []})")
        .arg(uid, dayCode, stampOf(clockIn))
        .toUtf8();
}

int clockInsShown(QWidget *root) {
    return int(root->findChildren<QWidget *>(QStringLiteral("home_chip_timbratura")).size());
}

TEST(CloudStartUp, SignedInThePageShowsImportedDataAndFollowsAnotherClient) {
    if (FirestoreEmulator::skipRequested())
        GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
    const auto database = FirestoreEmulator::start();
    ASSERT_TRUE(database) << FirestoreEmulator::lastError().toStdString();
    const auto signIn = FirebaseEmulator::start({QStringLiteral("auth")});
    ASSERT_TRUE(signIn) << FirebaseEmulator::lastError().toStdString();
    core::ScopedClock clock(QDateTime::currentDateTimeUtc());

    auto auth = std::make_shared<auth::CloudAuthService>(
        auth::CloudAuthOptions{QStringLiteral("demo-key"), signIn->hostPort("auth")},
        std::make_shared<orv::test::FakeKeyring>());
    const auto user = run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                               QStringLiteral("segreta-1")));
    ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
    run(auth->signOut());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(firstData(user->uid, timeCodiceRichiesta(7, clock->now()),
                          clock->now().addSecs(-3600)));
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    const int imported = run(admin::runCommand(
        {QStringLiteral("import"),
         QStringLiteral("firestore://%1/%2").arg(database->hostPort(), kProject), file},
        in, out, err));
    ASSERT_EQ(imported, 0) << errors.toStdString();

    const auto signedIn = run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                               QStringLiteral("segreta-1")));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().message.toStdString();

    ApplicationPlatform platform;
    db::CloudDatabaseOptions options;
    options.projectId = kProject;
    options.emulatorAddress = database->hostPort();
    options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
    platform.database = db::openCloudDatabase(options).value();
    platform.auth = auth;

    auto *window = new QMainWindow();
    window->resize(1400, 900);
    window->show();
    QPointer<MyApp> app = QCoro::waitFor(runApplication(platform, window));
    ASSERT_TRUE(app);
    clock.advance(1000ms); // past the splash
    ASSERT_TRUE(QTest::qWaitFor([&] { return clockInsShown(window) == 1; }, 20'000));
    RoutePage *home = app->router()->currentPage();
    ASSERT_TRUE(home && home->page());
    EXPECT_EQ(QString::fromLatin1(home->page()->metaObject()->className()),
              QStringLiteral("orv::TimeHomeV2Widget"));

    // Another client clocks the user out: the open page shows both times.
    db::CloudDatabaseOptions other = options;
    other.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    const auto second = db::openCloudDatabase(other).value();
    const core::Status written = run(second->update(
        db::Database::doc(QStringLiteral("timeComputoGiornaliero/g1")),
        db::Map{{QStringLiteral("numTimb"), 2},
                {QStringLiteral("timbrature"),
                 db::Array{db::Value(clock->now().addSecs(-3600)), db::Value(clock->now())}}}));
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clockInsShown(window) == 2; }, 20'000));

    delete window;
    disinstallaAccessoRotte();
    CucineAziende::instance().reimposta();
    rootHooks() = {};
    navHooks() = {};
    AppStateNotifier::instance()->resetForTesting();
    setFirestore(nullptr);
}

// One role's account, its first data and the page its menu opens.
struct RuoloAvvio {
    QString email;
    QString campi; // the users document's fields, as JSON
    QString rotta; // empty: the home page alone
    QString pagina;
    QString oggetto; // a widget the page shows once its data arrived
};

// The first data of two companies of different groups, with employee 7 in both.
QByteArray datiRuoli(const QHash<QString, QString> &uid, const QList<RuoloAvvio> &ruoli) {
    QStringList documenti;
    for (const RuoloAvvio &r : ruoli)
        documenti << QStringLiteral(R"({"path": "users/%1", "fields": {"email": "%2", %3}})")
                         .arg(uid.value(r.email), r.email, r.campi);
    documenti << QStringLiteral(
        R"({"path": "liste/alfa", "fields": {"azienda": "Alfa", "aziendeGrup": ["Alfa"]}},
  {"path": "liste/beta", "fields": {"azienda": "Beta"}},
  {"path": "cucineAziende/Alfa", "fields": {"cucina": "K1"}},
  {"path": "infoUtenti/a7", "fields": {"azienda": "Alfa", "idUtente": 7, "name": "Anna", "surname": "Alfa"}},
  {"path": "infoUtenti/b7", "fields": {"azienda": "Beta", "idUtente": 7, "name": "Bea", "surname": "Beta"}})");
    return (QStringLiteral(R"({"documents": [)") + documenti.join(QStringLiteral(",\n")) +
            QStringLiteral(R"(], "accounts": []})"))
        .toUtf8();
}

// On the rules-enforcing emulator, each role signs in and opens its page:
// nothing the program asks for is refused.
TEST(CloudStartUp, OgniRuoloApreLaSuaPaginaSenzaRifiuti) {
    if (FirestoreEmulator::skipRequested())
        GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
    const auto database = FirestoreEmulator::start(QStringLiteral(ORVANTO_RULES_FILE));
    ASSERT_TRUE(database) << FirestoreEmulator::lastError().toStdString();
    const auto signIn = FirebaseEmulator::start({QStringLiteral("auth")});
    ASSERT_TRUE(signIn) << FirebaseEmulator::lastError().toStdString();
    core::ScopedClock clock(QDateTime::currentDateTimeUtc());

    const QList<RuoloAvvio> ruoli = {
        {"dip@alfa.it",
         R"("azienda": "Alfa", "numeroID": 7, "grado": 1, "privacy": true)",
         {},
         "orv::TimeHomeV2Widget",
         {}},
        {"hr@alfa.it",
         R"("azienda": "Alfa", "numeroID": 2, "livelloGestione": "QuadroHR", "privacy": true)",
         "hRDipendentiSearchV2", "orv::HRDipendentiSearchV2Widget", "dipendente_0"},
        {"cuoco@alfa.it",
         R"("azienda": "Alfa", "numeroID": 3, "livelloGestione": "Cucina", "privacy": true)",
         "ChefListaClientiV2",
         "orv::ChefListaClientiV2Widget",
         {}},
    };
    QHash<QString, std::shared_ptr<auth::CloudAuthService>> servizi;
    QHash<QString, QString> uid;
    for (const RuoloAvvio &r : ruoli) {
        auto auth = std::make_shared<auth::CloudAuthService>(
            auth::CloudAuthOptions{QStringLiteral("demo-key"), signIn->hostPort("auth")},
            std::make_shared<orv::test::FakeKeyring>());
        const auto user =
            run(auth->createUserWithEmailAndPassword(r.email, QStringLiteral("segreta-1")));
        ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
        run(auth->signOut());
        servizi.insert(r.email, auth);
        uid.insert(r.email, user->uid);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datiRuoli(uid, ruoli));
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    ASSERT_EQ(run(admin::runCommand(
                  {QStringLiteral("import"),
                   QStringLiteral("firestore://%1/%2").arg(database->hostPort(), kProject), file},
                  in, out, err)),
              0)
        << errors.toStdString();

    for (const RuoloAvvio &r : ruoli) {
        SCOPED_TRACE(r.email.toStdString());
        const auto auth = servizi.value(r.email);
        ASSERT_TRUE(
            run(auth->signInWithEmailAndPassword(r.email, QStringLiteral("segreta-1"))).ok());
        orv::test::ConsoleCapture console;
        ApplicationPlatform platform;
        db::CloudDatabaseOptions options;
        options.projectId = kProject;
        options.emulatorAddress = database->hostPort();
        options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
        platform.database = db::openCloudDatabase(options).value();
        platform.auth = auth;

        auto *window = new QMainWindow();
        window->resize(1400, 900);
        window->show();
        QPointer<MyApp> app = QCoro::waitFor(runApplication(platform, window));
        ASSERT_TRUE(app);
        clock.advance(1000ms); // past the splash
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                RoutePage *p = app->router()->currentPage();
                return p && p->page() &&
                       QString::fromLatin1(p->page()->metaObject()->className()) ==
                           QStringLiteral("orv::TimeHomeV2Widget");
            },
            20'000));
        if (!r.rotta.isEmpty())
            app->router()->pushNamed(r.rotta);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                RoutePage *p = app->router()->currentPage();
                return p && p->page() &&
                       QString::fromLatin1(p->page()->metaObject()->className()) == r.pagina &&
                       (r.oggetto.isEmpty() || window->findChild<QWidget *>(r.oggetto));
            },
            20'000));
        QTest::qWait(1500); // the page's later reads
        EXPECT_EQ(console.count(QStringLiteral("permission-denied")), 0)
            << console.lines().join(QLatin1Char('\n')).toStdString();

        delete window;
        run(auth->signOut());
        disinstallaAccessoRotte();
        CucineAziende::instance().reimposta();
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        setFirestore(nullptr);
    }
}

} // namespace
} // namespace orv
