// The library's real start-up on the cloud backends: the cloud database's
// emulator, with its first data given by the admin tool, and the cloud
// sign-in against its own emulator. A write by another client reaches the
// open page without a restart.
#include "amministrazione/consulenti/aperture_consulente.h"
#include "backend/firestore.h"
#include "componenti_a/componenti/componenti_time/quadri_time/dropdown_aziende_pending.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/accesso_menu/menu_voci.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/stato_query.h"
#include "main/main.h"
#include "main/my_app.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/cloud/cloud_database.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/peers/firestore_emulator.h"
#include "tests/platform/db/cloud/cloud_warm_up.h"
#include "tests/support/console_capture.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

// The import address and the options of the database clients both use this id. Firestore keeps
// each project's data apart, so with different ids the pages would not find the imported
// documents.
const QString kProject = QStringLiteral("demo-startup");

// Converts to UTC before formatting, so the text ends in "Z" and names the same instant whatever
// the local time zone. Milliseconds are kept.
QString stampOf(const QDateTime &t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// The first data: the account's record and its day with one clock-in.
QByteArray firstData(const QString &uid, const QString &dayCode, const QDateTime &clockIn) {
    // The user's record is stored under the real uid, so it can be found from the signed-in
    // account. The day's document is tied to it by azienda "AZ1" and number 7, and the caller must
    // build dayCode with the same 7. "accounts" stays empty because the account has already been
    // created in the sign-in emulator.
    return QStringLiteral(R"({"documents": [
  {"path": "users/%1", "fields": {"email": "anna@example.com", "livelloGestione": "QuadroHR",
   "azienda": "AZ1", "numeroID": 7}},
  {"path": "timeComputoGiornaliero/g1", "fields": {"azienda": "AZ1", "IdUtente": 7, "codiceTimbrComp": "%2",
   "numTimb": 1, "stato": "presente", "timbrature": [{"$timestamp": "%3"}]}}
], "accounts": []})")
        .arg(uid, dayCode, stampOf(clockIn))
        .toUtf8();
}

// Searches the whole widget tree under root, so the number follows the chips that exist now. It is
// read again at each poll rather than kept.
int clockInsShown(QWidget *root) {
    return int(root->findChildren<QWidget *>(QStringLiteral("home_chip_timbratura")).size());
}

// The order matters: the account comes first because its uid goes into the data, then the import,
// then the sign-in, and only then the program. The last part changes the data from a second
// connection while the page stays open.
TEST(CloudStartUp, SignedInThePageShowsImportedDataAndFollowsAnotherClient) {
    // Leaving the emulators out is an explicit choice through the environment variable. When it is
    // not made, an emulator that fails to start fails the test instead of skipping it.
    if (FirestoreEmulator::skipRequested())
        GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
    const auto database = FirestoreEmulator::start();
    ASSERT_TRUE(database) << FirestoreEmulator::lastError().toStdString();
    test::warmUpCloudDatabase(database->hostPort());
    const auto signIn = FirebaseEmulator::start({QStringLiteral("auth")});
    ASSERT_TRUE(signIn) << FirebaseEmulator::lastError().toStdString();
    core::ScopedClock clock(QDateTime::currentDateTimeUtc());

    auto auth = std::make_shared<auth::CloudAuthService>(
        auth::CloudAuthOptions{QStringLiteral("demo-key"), signIn->hostPort("auth")},
        std::make_shared<orv::test::FakeKeyring>());
    // Creating the account yields the uid that firstData() needs for the path of the user's
    // record. The service is signed out afterwards, and signs in again once that record exists.
    const auto user = run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                               QStringLiteral("segreta-1")));
    ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
    run(auth->signOut());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        // The inner block destroys the QFile, which flushes and closes it. The import below opens
        // the file by name and needs its full content.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(firstData(user->uid, timeCodiceRichiesta(7, clock->now()),
                          clock->now().addSecs(-3600)));
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    // The admin tool runs inside this process on string streams, so its error text can be printed
    // when the exit code is not 0.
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
    // The lambda holds the service by shared_ptr, so it lives as long as the database may ask for
    // a token. forceRefresh is passed on, which lets the database ask for a new token.
    options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
    platform.database = db::openCloudDatabase(options).value();
    platform.auth = auth;

    auto *window = new QMainWindow();
    window->resize(1400, 900);
    window->show();
    // Runs an event loop until the start-up coroutine has finished. QPointer turns null if the
    // MyApp object is destroyed, so the check below covers that as well as a null result.
    QPointer<MyApp> app = QCoro::waitFor(runApplication(platform, window));
    ASSERT_TRUE(app);
    clock.advance(1000ms); // past the splash
    // One chip stands for the single imported clock-in. The long limit leaves time for start-up,
    // the sign-in state and the first reads to arrive through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clockInsShown(window) == 1; }, 20'000));
    RoutePage *home = app->router()->currentPage();
    ASSERT_TRUE(home && home->page());
    EXPECT_EQ(QString::fromLatin1(home->page()->metaObject()->className()),
              QStringLiteral("orv::TimeHomeV2Widget"));

    // Another client clocks the user out: the open page shows both times.
    db::CloudDatabaseOptions other = options;
    // The Firestore emulator takes the bearer token "owner" as an administrator and does not apply
    // the security rules to it. The second client therefore needs no account of its own.
    other.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    const auto second = db::openCloudDatabase(other).value();
    // An update replaces the value of each field it names and leaves the other fields alone. The
    // array must therefore carry the first clock-in again next to the new one, and numTimb goes to
    // 2 with it.
    const core::Status written = run(second->update(
        db::Database::doc(QStringLiteral("timeComputoGiornaliero/g1")),
        db::Map{{QStringLiteral("numTimb"), 2},
                {QStringLiteral("timbrature"),
                 db::Array{db::Value(clock->now().addSecs(-3600)), db::Value(clock->now())}}}));
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    // Nothing navigates or reloads between the write and this wait, so going from one chip to two
    // shows that the open page followed the change by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clockInsShown(window) == 2; }, 20'000));

    // The window goes first, while the state its widgets may use is still in place. The calls
    // after it clear process-wide state (hooks, singletons, the current database) that would
    // otherwise reach the next test in the same process.
    delete window;
    disinstallaAccessoRotte();
    CucineAziende::instance().reimposta();
    rootHooks() = {};
    navHooks() = {};
    AppStateNotifier::instance()->resetForTesting();
    setFirestore(nullptr);
}

// Forwards to the cloud database and notes every read or write it refuses
// for lack of permission, with what was asked.
class DatabaseCheAnnotaRifiuti : public db::Database {
public:
    explicit DatabaseCheAnnotaRifiuti(std::shared_ptr<db::Database> vero)
        : m_vero(std::move(vero)) {}

    // Holds what was asked, in the order the refusals came. A request refused twice appears twice,
    // and failures of other kinds are not listed.
    QStringList rifiuti;

    QCoro::Task<core::Result<db::DocumentSnapshot>> get(db::DocumentReference reference,
                                                        db::Source source) override {
        // The path is copied out before the reference is moved into the real call, since it is
        // needed after the wait to describe a refusal.
        const QString chiesto = reference.path();
        auto esito = co_await m_vero->get(std::move(reference), source);
        if (!esito.ok())
            annota(esito.error(), chiesto);
        co_return esito;
    }
    QCoro::Task<core::Result<db::QuerySnapshot>> get(db::Query query, db::Source source) override {
        const QString chiesto = query.toString();
        auto esito = co_await m_vero->get(std::move(query), source);
        if (!esito.ok())
            annota(esito.error(), chiesto);
        co_return esito;
    }
    QCoro::Task<core::Result<qint64>> count(db::Query query) override {
        // The "count " prefix tells a refused count from a refused read of the same query, whose
        // text would otherwise be identical.
        const QString chiesto = query.toString();
        auto esito = co_await m_vero->count(std::move(query));
        if (!esito.ok())
            annota(esito.error(), QStringLiteral("count ") + chiesto);
        co_return esito;
    }
    QCoro::Task<core::Status> commit(db::WriteBatch batch) override {
        // The batch is moved into the call and its content is not described, so a refused write
        // appears just as "commit". The result goes back to the caller unchanged, as in the reads.
        auto esito = co_await m_vero->commit(std::move(batch));
        if (!esito.ok())
            annota(esito.error(), QStringLiteral("commit"));
        co_return esito;
    }
    db::ListenerRegistration listen(const db::DocumentReference &reference,
                                    std::function<void(const db::DocumentSnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override {
        // Snapshots pass straight through; only the error callback is wrapped. The registration
        // returned is the real database's own, so ending it ends the real listener.
        return m_vero->listen(reference, std::move(onSnapshot),
                              inoltra(QStringLiteral("listen ") + reference.path(), onError));
    }
    db::ListenerRegistration listen(const db::Query &query,
                                    std::function<void(const db::QuerySnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override {
        return m_vero->listen(query, std::move(onSnapshot),
                              inoltra(QStringLiteral("listen ") + query.toString(), onError));
    }

private:
    // Keeps only permission refusals. Another error, such as a lost connection, still reaches the
    // caller but is not noted here.
    void annota(const core::Error &e, const QString &chiesto) {
        if (e.code == QLatin1String(db::code::PermissionDenied))
            rifiuti << chiesto;
    }
    std::function<void(const core::Error &)>
    inoltra(QString chiesto, std::function<void(const core::Error &)> onError) {
        // A listener can outlive this object. The weak pointer lets the callback find that out
        // without keeping the object alive. weak_from_this() gives a usable pointer only when a
        // shared_ptr owns the object, so it must be created with make_shared, as the test does.
        std::weak_ptr<db::Database> io = weak_from_this();
        // The raw `this` is used only after the expiry check. The text and the caller's callback
        // are held by value, because the arguments of listen() are gone by the time an error
        // arrives.
        return [this, io, chiesto, onError](const core::Error &e) {
            if (!io.expired())
                annota(e, chiesto);
            // The caller's handler runs even when the noting object is gone. The check is needed
            // because calling an empty std::function throws.
            if (onError)
                onError(e);
        };
    }

    // Shared ownership keeps the real database alive for as long as this wrapper exists.
    std::shared_ptr<db::Database> m_vero;
};

// Adds to the sample a second company of Acme's group, "Borea", served by
// another kitchen, with an employee and a served meal of today; the group is
// in Acme's settings only, none on the accounts. And a company outside the
// group, "Cerva", whose own group lists Acme, with its HR office: a referent of
// Acme's archive.
void aggiungiGruppoConDueCucine(QJsonObject &radice, const QDateTime &pasto) {
    // Texts that do not parse become an empty object without any error, so a typing slip in the
    // JSON below shows up only later, as a missing document.
    const auto json = [](const char *testo) {
        return QJsonDocument::fromJson(QByteArray(testo)).object();
    };
    // QJsonArray is a value, so this is a copy. Nothing done to it reaches `radice` until it is
    // inserted again at the end.
    QJsonArray documenti = radice.value(QStringLiteral("documents")).toArray();
    const QJsonArray gruppo{QStringLiteral("Acme"), QStringLiteral("Borea")};
    for (qsizetype i = 0; i < documenti.size(); ++i) {
        QJsonObject d = documenti.at(i).toObject();
        QJsonObject campi = d.value(QStringLiteral("fields")).toObject();
        const QString percorso = d.value(QStringLiteral("path")).toString();
        // Only Acme's settings receive the group. The user records are left as they are, so a page
        // can learn of the group from the settings alone.
        if (percorso == QLatin1String("liste/acme"))
            campi.insert(QStringLiteral("aziendeGrup"), gruppo);
        d.insert(QStringLiteral("fields"), campi);
        documenti.replace(i, d);
    }
    const QString giorno = pasto.toUTC().toString(Qt::ISODate);
    for (
        const char *d : {
            R"({"path": "aziendePubbliche/borea", "fields": {"azienda": "Borea", "tipo": "azienda"}})",
            R"({"path": "liste/borea", "fields": {"azienda": "Borea", "aziendeGrup": ["Acme", "Borea"]}})",
            R"({"path": "cucineAziende/Borea", "fields": {"cucina": "K2"}})",
            R"({"path": "users/elena-riva", "fields": {"uid": "elena-riva",
                "email": "elena.riva@example.com", "name": "Elena", "surname": "Riva",
                "azienda": "Borea", "numeroID": 1, "grado": 1,
                "livelloGestione": "", "onOff": true, "noTimb": false, "privacy": true}})",
            R"({"path": "infoUtenti/borea-1", "fields": {"idUtente": 1, "azienda": "Borea",
                "email": "elena.riva@example.com", "name": "Elena", "surname": "Riva",
                "nomeUtente": "Elena Riva", "grado": 1, "livelloGestione": ""}})",
            R"({"path": "liste/cerva", "fields": {"azienda": "Cerva", "aziendeGrup": ["Cerva", "Acme"]}})",
            R"({"path": "users/marco-serra", "fields": {"uid": "marco-serra",
                "email": "marco.serra@example.com", "name": "Marco", "surname": "Serra",
                "azienda": "Cerva", "numeroID": 1, "grado": 1,
                "livelloGestione": "QuadroHR", "onOff": true, "privacy": true}})",
        })
        documenti.append(json(d));
    // These texts carry a time, so "%1" is filled in before parsing. The cart and its order line
    // agree: one Zuppa at 6.0 makes subTotale 6.0 and conteggioProdotti 1. Both name the same
    // user, kitchen and menu time.
    for (const char *d : {
             R"({"path": "app2Carrello/borea-1", "fields": {"cucina": "K2", "azienda": "Borea",
                "userRifRef": {"$reference": "users/elena-riva"}, "numIdUser": 1,
                "nomeUtente": "Elena Riva", "statoCarrello": 2, "subTotale": 6.0,
                "conteggioProdotti": 1, "dataMenu": {"$timestamp": "%1"}}})",
             R"({"path": "app2Ordini/borea-1", "fields": {"cucina": "K2", "azienda": "Borea",
                "userRifRef": {"$reference": "users/elena-riva"}, "numIdUser": 1,
                "nome": "Zuppa", "prezzo": 6.0, "quantita": 1, "dataMenu": {"$timestamp": "%1"}}})",
         })
        documenti.append(
            QJsonDocument::fromJson(QString::fromUtf8(d).arg(giorno).toUtf8()).object());
    radice.insert(QStringLiteral("documents"), documenti);
}

// Adds the situations of several companies each role meets:
// - "Dora", outside the group, is served by Acme's kitchen K1: its employee
//   Dario, allergic, has a cart there, and a served meal of today, as Luca
//   (number 3 of Acme, as Dario of Dora) has;
// - Giulia (HR of Acme) has a linked account that is HR of Dora, and a leave
//   request of Dora waits for that account's decision;
// - the safety archive of Borea (of Acme's group) holds a document;
// - a consultant (Sara) opened an Acme document;
// - Elena of Borea has an older served cart, written before carts carried
//   their company.
void aggiungiAltreAziende(QJsonObject &radice, const QDateTime &pasto) {
    QJsonArray documenti = radice.value(QStringLiteral("documents")).toArray();
    for (qsizetype i = 0; i < documenti.size(); ++i) {
        // toObject() returns a copy too, so the changed record has to be put back with replace().
        // The match uses the readable id "users/giulia-neri", which works because real uids are
        // put in only after this function has run.
        QJsonObject d = documenti.at(i).toObject();
        if (d.value(QStringLiteral("path")) != QLatin1String("users/giulia-neri"))
            continue;
        QJsonObject campi = d.value(QStringLiteral("fields")).toObject();
        campi.insert(QStringLiteral("accountCollegati"),
                     QJsonArray{QStringLiteral("hr.dora@example.com")});
        campi.insert(QStringLiteral("aziendeCollegateHR"), QJsonArray{QStringLiteral("Dora")});
        d.insert(QStringLiteral("fields"), campi);
        documenti.replace(i, d);
    }
    const QString giorno = pasto.toUTC().toString(Qt::ISODate);
    // "%1" below is the meal time and "%2" is three days later. Only Dora's leave request uses
    // "%2", as its end.
    const QString fine = pasto.addDays(3).toUTC().toString(Qt::ISODate);
    // Luca's cart acme-3 and Dario's dora-3-servito share kitchen K1, number 3, state 2 and menu
    // time, and differ in company. A search by kitchen and number alone would find two meals where
    // Luca has one. The link between Giulia and hr.dora is written on both accounts. The cart
    // borea-vecchio has no azienda on purpose, for the "cart-companies" command to fill in.
    for (
        const char *d : {
            R"({"path": "aziendePubbliche/dora", "fields": {"azienda": "Dora", "tipo": "azienda"}})",
            R"({"path": "liste/dora", "fields": {"azienda": "Dora", "aziendeGrup": ["Dora"]}})",
            R"({"path": "cucineAziende/Dora", "fields": {"cucina": "K1"}})",
            R"({"path": "users/dario-dora", "fields": {"uid": "dario-dora",
                "email": "dario.dora@example.com", "name": "Dario", "surname": "Dora",
                "azienda": "Dora", "numeroID": 3, "grado": 1, "livelloGestione": "",
                "onOff": true, "noTimb": false, "privacy": true, "listaAllergie": ["Glutine"]}})",
            R"({"path": "infoUtenti/dora-3", "fields": {"idUtente": 3, "azienda": "Dora",
                "email": "dario.dora@example.com", "name": "Dario", "surname": "Dora",
                "nomeUtente": "Dario Dora", "grado": 1, "livelloGestione": "",
                "listaAllergie": ["Glutine"]}})",
            R"({"path": "app2Carrello/dora-3", "fields": {"cucina": "K1", "azienda": "Dora",
                "userRifRef": {"$reference": "users/dario-dora"}, "numIdUser": 3,
                "nomeUtente": "Dario Dora", "statoCarrello": 0, "subTotale": 5.0,
                "conteggioProdotti": 1, "dataMenu": {"$timestamp": "%1"}}})",
            R"({"path": "app2Carrello/dora-3-servito", "fields": {"cucina": "K1",
                "azienda": "Dora", "userRifRef": {"$reference": "users/dario-dora"},
                "numIdUser": 3, "nomeUtente": "Dario Dora", "statoCarrello": 2,
                "subTotale": 30.0, "conteggioProdotti": 1, "dataMenu": {"$timestamp": "%1"}}})",
            R"({"path": "app2Carrello/acme-3", "fields": {"cucina": "K1", "azienda": "Acme",
                "userRifRef": {"$reference": "users/luca-bianchi"}, "numIdUser": 3,
                "nomeUtente": "Luca Bianchi", "statoCarrello": 2, "subTotale": 7.0,
                "conteggioProdotti": 1, "dataMenu": {"$timestamp": "%1"}}})",
            R"({"path": "users/hr-dora", "fields": {"uid": "hr-dora",
                "email": "hr.dora@example.com", "name": "Giulia", "surname": "Neri",
                "azienda": "Dora", "numeroID": 9, "grado": 1, "livelloGestione": "QuadroHR",
                "accountCollegati": ["giulia.neri@example.com"], "onOff": true, "privacy": true}})",
            R"({"path": "Ferie/dora-1", "fields": {"azienda": "Dora", "idUtente": 3,
                "nomeUtente": "Dario Dora", "email": "dario.dora@example.com",
                "inizio": {"$timestamp": "%1"}, "fine": {"$timestamp": "%2"},
                "statoRichiesta": "zero", "livelloRichiesta": 2,
                "referenteEmail": "hr.dora@example.com", "quadroEmail": "hr.dora@example.com",
                "note": "Montagna"}})",
            R"({"path": "documenti/borea-dvr", "fields": {"azienda": "Borea",
                "categoria": "valutazione_rischi", "titolo": "DVR Borea",
                "caricatoIl": {"$timestamp": "%1"}}})",
            R"({"path": "apertureDocumenti/sara-1", "fields": {"uid": "sara-gallo",
                "azienda": "Acme", "azione": "apertura", "titolo": "DVR Acme",
                "categoria": "valutazione_rischi", "quando": {"$timestamp": "%1"}}})",
            R"({"path": "app2Carrello/borea-vecchio", "fields": {"cucina": "K2",
                "userRifRef": {"$reference": "users/elena-riva"}, "numIdUser": 1,
                "nomeUtente": "Elena Riva", "statoCarrello": 2, "subTotale": 4.0,
                "conteggioProdotti": 1, "dataMenu": {"$timestamp": "%1"}}})",
        })
        documenti.append(
            QJsonDocument::fromJson(QString::fromUtf8(d).arg(giorno, fine).toUtf8()).object());
    radice.insert(QStringLiteral("documents"), documenti);
}

// The sample first data with the accounts' uids of the sign-in emulator, each
// person past the privacy notice (the notice is a page of its own).
QByteArray datiDiEsempio(const QHash<QString, QString> &uidVeri, const QDateTime &pasto) {
    // The path of the sample is fixed at build time by a macro. A file that cannot be opened gives
    // an empty result, which the caller asserts against before writing anything.
    QFile f(QStringLiteral(ORVANTO_FIRST_IMPORT));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QJsonObject radice = QJsonDocument::fromJson(f.readAll()).object();
    // The sample's own account list is emptied because the accounts have already been created
    // through the sign-in service, with uids of its choosing.
    radice.insert(QStringLiteral("accounts"), QJsonArray());
    aggiungiGruppoConDueCucine(radice, pasto);
    aggiungiAltreAziende(radice, pasto);
    // Both additions must be in `radice` before it becomes text, so that the replacements below
    // also reach the references and uids they brought in.
    QString testo = QString::fromUtf8(QJsonDocument(radice).toJson());
    for (auto it = uidVeri.cbegin(); it != uidVeri.cend(); ++it) {
        testo.replace(QStringLiteral("\"users/%1\"").arg(it.key()),
                      QStringLiteral("\"users/%1\"").arg(it.value()));
        testo.replace(QStringLiteral("\"%1\"").arg(it.key()),
                      QStringLiteral("\"%1\"").arg(it.value()));
    }
    // The search text has a space after the colon, as the default indented output of toJson()
    // writes it. In compact output the space is missing and nothing would match.
    testo.replace(QStringLiteral("\"privacy\": false"), QStringLiteral("\"privacy\": true"));
    return testo.toUtf8();
}

// A failure the page shows: the standard read failure or an "Errore" text.
QStringList fallimentiMostrati(QWidget *radice) {
    QStringList out;
    // Looks at widgets that are really on screen: isVisible() is false also when a parent is
    // hidden, so a failure on a page kept in the background is not reported.
    for (QWidget *w : radice->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        // The class is matched by name through the meta-object. The parent's class is put in the
        // text because it tells which part of the page could not read its data.
        if (w->inherits("orv::ErroreLettura"))
            out << QStringLiteral("ErroreLettura in %1")
                       .arg(QString::fromLatin1(w->parentWidget()->metaObject()->className()));
        else if (auto *l = qobject_cast<QLabel *>(w);
                 l && (l->text().startsWith(QLatin1String("Errore")) ||
                       l->text().contains(ErroreLettura::testoStandard())))
            out << l->text();
    }
    return out;
}

// Clicks the shown widget named `nome`, in any window; false when there is none.
bool cliccaNome(const QString &nome) {
    // Goes through all widgets of the application, since menus and dialogs may live outside the
    // main window. It returns straight after the click: the click may delete widgets, and the rest
    // of this list could then point to destroyed ones.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == nome && w->isVisible()) {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            return true;
        }
    return false;
}

// An empty result means either no such visible label or a label without text. Callers poll it, and
// also use it to print what was shown when a wait failed.
QString testoDi(const QString &nome) {
    for (QWidget *w : QApplication::allWidgets())
        if (auto *l = qobject_cast<QLabel *>(w); l && l->objectName() == nome && l->isVisible())
            return l->text();
    return QString();
}

// HR of Acme on the meal list of Borea, a company of the group served by
// another kitchen: its employee's meal and the meal's lines are shown.
void pastiDellAltraCucina(MyApp *app) {
    // Every step waits for its widget and clicks it in the same call. cliccaNome() gives true only
    // after a click, and the wait ends on the first true, so each wait clicks at most once. The
    // ASSERTs leave this helper only, not the test that called it.
    app->naviga(QStringLiteral("listaPastiV2"));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("dropdown_azienda")); }, 10'000));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("dropdown_option_1")); }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scegli_dipendente")); }, 10'000));
    // The number at the end is the employee's number within the chosen company: 1 is Elena of
    // Borea.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scelta_persona_1")); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            // The served meal and the older one, given its company by the admin tool.
            return testoDi(QStringLiteral("riepilogo_pasti_numero")) == QLatin1String("N.Pasti: 2");
        },
        10'000))
        << testoDi(QStringLiteral("riepilogo_pasti_numero")).toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("pasto_borea-1")); }, 10'000));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !testoDi(QStringLiteral("dettaglio_id")).isEmpty(); }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            // The chosen cart has one order line, and the check wants exactly two labels under
            // "dettaglio_righe". It is polled because the lines may arrive after the detail itself
            // has opened.
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("dettaglio_righe") && w->isVisible())
                    return w->findChildren<QLabel *>().size() == 2;
            return false;
        },
        10'000));
}

// HR of Acme on the meal list of Acme, whose kitchen K1 serves Dora too: Luca
// (number 3) has one meal; Dario, number 3 of Dora, eats at the same kitchen
// and is not counted.
void pastiDellaCucinaCondivisa(MyApp *app) {
    // The company list is not touched here, so the page has to open on Acme. Number 3 exists both
    // in Acme and in Dora, which is what makes this employee the one to pick.
    app->naviga(QStringLiteral("listaPastiV2"));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scegli_dipendente")); }, 10'000));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scelta_persona_3")); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            // Two served carts in K1 carry number 3, acme-3 and dora-3-servito. A count of 1 shows
            // that the company is part of the search; without it the text would be "N.Pasti: 2".
            return testoDi(QStringLiteral("riepilogo_pasti_numero")) == QLatin1String("N.Pasti: 1");
        },
        10'000))
        << testoDi(QStringLiteral("riepilogo_pasti_numero")).toStdString();
    EXPECT_EQ(testoDi(QStringLiteral("riepilogo_nome")), QStringLiteral("Luca Bianchi"));
    EXPECT_TRUE(QTest::qWaitFor([] { return cliccaNome(QStringLiteral("pasto_acme-3")); }, 10'000));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !testoDi(QStringLiteral("dettaglio_id")).isEmpty(); }, 10'000));
    // Needs no wait: the count and Luca's meal have already been shown, so the list is there.
    // False means that no visible row carries the id of Dario's cart.
    EXPECT_FALSE(cliccaNome(QStringLiteral("pasto_dora-3-servito")));
}

// Lets a page's reads answer: until it shows no waiting look, at most 4 s.
void aspettaLetture(QWidget *radice) {
    // A page may not show its waiting look straight after navigation. Without this pause the check
    // below could find none and finish before the reads have begun.
    QTest::qWait(300);
    // A page still waiting after that is reported by the checks that follow.
    static_cast<void>(QTest::qWaitFor(
        [radice] {
            // One visible waiting widget is enough to go on waiting. Hidden ones do not count,
            // since pages in the background may keep theirs.
            for (QWidget *w : radice->findChildren<AttesaStandard *>())
                if (w->isVisible())
                    return false;
            return true;
        },
        4000));
    QTest::qWait(300); // the reads a first answer starts
}

// The kitchen K1 serves Dora too: its allergic customer's tile says so.
void allergieDiUnAltraAzienda(MyApp *app) {
    app->naviga(QStringLiteral("ChefListaClientiV2"));
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            // Finds the tile first and then the label inside it, so the allergy text of another
            // customer cannot satisfy the check. A tile without the label counts as not ready and
            // the wait goes on.
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("cliente_dora-3") && w->isVisible())
                    if (auto *l = w->findChild<QLabel *>(QStringLiteral("allergie_cliente")))
                        return l->text() == QLatin1String("Allergie!");
            return false;
        },
        10'000));
}

// Giulia's linked account is HR of Dora: Dora is offered with its count, its
// request is listed, and deciding it asks "Account diverso" first.
void richiestaDelCollegato(MyApp *app) {
    app->naviga(QStringLiteral("timeQuadriFerieV2"));
    DropdownAziendePending *selettore = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The selector is looked up again at each poll, because it may not exist yet when the
            // page opens.
            for (QWidget *w : QApplication::allWidgets())
                if (auto *s = qobject_cast<DropdownAziendePending *>(w); s && s->isVisible())
                    selettore = s;
            // Waits for three things at once: Dora among the companies, its count at {1, 0} for
            // the single leave request dora-1, and a combo box to act on. The last one is needed
            // because the next step uses it directly.
            return selettore && selettore->aziendeTutte().contains(QStringLiteral("Dora")) &&
                   selettore->conteggio(QStringLiteral("Dora")) == ConteggioPending{1, 0} &&
                   selettore->tendina();
        },
        10'000));
    // Emits the signal of a choice made by hand instead of opening the popup list. The index is
    // looked up by name, so the order of the companies does not matter.
    Q_EMIT selettore->tendina()->activated(
        int(selettore->aziendeTutte().indexOf(QStringLiteral("Dora"))));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("approva_dora-1")); }, 10'000));
    // Cancelling leaves the request undecided. It has to stay so, because the same approval is
    // clicked once more after the list has been narrowed to Dario.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("dialog_cancel")); }, 10'000));
    // The employee picker of Dora lists its people; Dario narrows the lists.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scegli_dipendente")); }, 10'000));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("scelta_persona_3")); }, 10'000));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("approva_dora-1")); }, 10'000));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return cliccaNome(QStringLiteral("dialog_cancel")); }, 10'000));
}

// HR of a group: the safety profile of each company offered (Acme, Borea).
void profiloDiOgniAzienda(MyApp *app) {
    app->naviga(QStringLiteral("ProfiloAzienda"));
    aspettaLetture(app->window());
    // Takes the second company first and then goes back to the first, so the profile is loaded
    // again for each choice and not just shown as it opened.
    for (const char *opzione : {"dropdown_option_1", "dropdown_option_0"}) {
        // The choice is drawn again as the group arrives: open it until the
        // option is there.
        ASSERT_TRUE(QTest::qWaitFor(
            [opzione] {
                // Tries the option first in case the list is already open. If not, it opens the
                // list, gives it 300 ms to appear and tries again. When the list is redrawn in
                // between, the next poll starts over.
                if (cliccaNome(QString::fromLatin1(opzione)))
                    return true;
                cliccaNome(QStringLiteral("azienda_scelta"));
                QTest::qWait(300);
                return cliccaNome(QString::fromLatin1(opzione));
            },
            10'000));
        // The reads of one company are left to finish before the next is chosen. Refused ones are
        // collected by the noting database and checked by the caller.
        aspettaLetture(app->window());
    }
}

// The program's own start-up on the rules-enforcing emulator: each role of the
// sample data signs in and opens every page of its menu, and nothing it reads
// or shows is refused.
TEST(CloudStartUp, OgniRuoloApreLeSuePagineSenzaRifiuti) {
    if (FirestoreEmulator::skipRequested())
        GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
    // The emulator is started with the rules file here, so each read and write made with a user's
    // token is judged by the rules.
    const auto database = FirestoreEmulator::start(QStringLiteral(ORVANTO_RULES_FILE));
    ASSERT_TRUE(database) << FirestoreEmulator::lastError().toStdString();
    const auto signIn = FirebaseEmulator::start({QStringLiteral("auth")});
    ASSERT_TRUE(signIn) << FirebaseEmulator::lastError().toStdString();
    core::ScopedClock clock(QDateTime::currentDateTimeUtc());

    // Employee, head of department, manager, HR, kitchen, safety officer,
    // employer and platform administrator of the sample data.
    const QStringList persone = {QStringLiteral("mario-rossi"),  QStringLiteral("carla-verdi"),
                                 QStringLiteral("luca-bianchi"), QStringLiteral("giulia-neri"),
                                 QStringLiteral("paolo-conti"),  QStringLiteral("sara-gallo"),
                                 QStringLiteral("franco-ferri"), QStringLiteral("anna-russo")};
    const auto email = [](const QString &persona) {
        return QString(persona).replace(QLatin1Char('-'), QLatin1Char('.')) +
               QStringLiteral("@example.com");
    };
    // Each person has a separate service and keyring, kept here for the later sign-in. uidVeri
    // leads from the readable id to the uid and serves both to rewrite the data and to find Sara's
    // records.
    QHash<QString, std::shared_ptr<auth::CloudAuthService>> servizi;
    QHash<QString, QString> uidVeri;
    // All accounts are created before the import, because the data can be written only when every
    // uid is known.
    for (const QString &p : persone) {
        auto auth = std::make_shared<auth::CloudAuthService>(
            auth::CloudAuthOptions{QStringLiteral("demo-key"), signIn->hostPort("auth")},
            std::make_shared<orv::test::FakeKeyring>());
        const auto user =
            run(auth->createUserWithEmailAndPassword(email(p), QStringLiteral("segreta-1")));
        ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
        // Requests addressed by e-mail are read only with a verified one.
        ASSERT_TRUE(run(signIn->markEmailVerified(user->uid))) << p.toStdString();
        run(auth->signOut());
        servizi.insert(p, auth);
        uidVeri.insert(p, user->uid);
    }

    // A fresh emulator answers its first write slowly: one with a long
    // deadline before the import.
    db::CloudDatabaseOptions proprietario;
    proprietario.projectId = kProject;
    proprietario.emulatorAddress = database->hostPort();
    proprietario.deadline = 60s;
    // The "owner" token gets past the rules, so this first write works although no user has signed
    // in.
    proprietario.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    const auto primo = db::openCloudDatabase(proprietario).value();
    ASSERT_TRUE(run(primo->set(db::Database::doc(QStringLiteral("avvio/primo")), {})).ok());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        // The meal time lies one minute before the clock, so the carts marked as served are
        // already in the past when the pages read them.
        const QByteArray dati = datiDiEsempio(uidVeri, clock->now().addSecs(-60));
        ASSERT_FALSE(dati.isEmpty());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    ASSERT_EQ(run(admin::runCommand(
                  {QStringLiteral("import"),
                   QStringLiteral("firestore://%1/%2").arg(database->hostPort(), kProject), file},
                  in, out, err)),
              0)
        << errors.toStdString();
    // The older cart gets its company, as a deployment does once.
    ASSERT_EQ(run(admin::runCommand(
                  {QStringLiteral("cart-companies"),
                   QStringLiteral("firestore://%1/%2").arg(database->hostPort(), kProject)},
                  in, out, err)),
              0)
        << errors.toStdString();

    // The program is started afresh for each person on the same database, so whatever one person's
    // pages write is there for the next. The trace adds the person's id to each failure in this
    // round.
    for (const QString &p : persone) {
        SCOPED_TRACE(p.toStdString());
        const auto auth = servizi.value(p);
        // Signs in again after the address was marked as verified. A token issued at account
        // creation would still carry the earlier, unverified state, and the rules read the token.
        ASSERT_TRUE(
            run(auth->signInWithEmailAndPassword(email(p), QStringLiteral("segreta-1"))).ok());
        // Created before start-up and once per person, so messages printed while the program opens
        // are caught and belong to this person only.
        orv::test::ConsoleCapture console;
        ApplicationPlatform platform;
        db::CloudDatabaseOptions options;
        options.projectId = kProject;
        options.emulatorAddress = database->hostPort();
        options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
        // The typed pointer is kept so the test can read `rifiuti` later, while the platform sees
        // an ordinary database. It must be a shared_ptr for the listener callbacks to check
        // whether the object is still alive.
        auto annotati =
            std::make_shared<DatabaseCheAnnotaRifiuti>(db::openCloudDatabase(options).value());
        platform.database = annotati;
        platform.auth = auth;

        auto *window = new QMainWindow();
        window->resize(1400, 900);
        window->show();
        QPointer<MyApp> app = QCoro::waitFor(runApplication(platform, window));
        ASSERT_TRUE(app);
        clock.advance(1000ms); // past the splash
        // The menu is the sign that start-up is over: the routes to visit are taken from it, so an
        // empty one would leave nothing to check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sezioniNavCorrenti(0).isEmpty(); }, 20'000));
        aspettaLetture(window);
        QStringList mostrati = fallimentiMostrati(window);
        EXPECT_TRUE(mostrati.isEmpty()) << app->getRoute().toStdString() << ": "
                                        << mostrati.join(QLatin1Char('\n')).toStdString();

        QStringList rotte;
        // The routes are gathered before any of them is opened, so a menu that changes during the
        // visits does not affect the list. nomeRotta is a callable that may be unset, so it is
        // tested before being called; empty names and repeats are left out.
        for (const SezioneNav &sezione : sezioniNavCorrenti(0))
            for (const VoceNav &voce : sezione.voci)
                if (voce.nomeRotta && !voce.nomeRotta().isEmpty() &&
                    !rotte.contains(voce.nomeRotta()))
                    rotte << voce.nomeRotta();
        EXPECT_FALSE(rotte.isEmpty());
        // Failures are read after each page, while it is still on screen, since the next
        // navigation replaces it. EXPECT lets the remaining pages be visited after a bad one.
        for (const QString &rotta : rotte) {
            app->naviga(rotta);
            aspettaLetture(window);
            mostrati = fallimentiMostrati(window);
            EXPECT_TRUE(mostrati.isEmpty())
                << rotta.toStdString() << ": " << mostrati.join(QLatin1Char('\n')).toStdString();
        }
        // Giulia is HR of Acme, belongs to a group and has a linked account, so the cases across
        // companies are run as her. The waits in between let one page's reads finish before the
        // next page opens.
        if (p == QLatin1String("giulia-neri")) {
            pastiDellaCucinaCondivisa(app);
            aspettaLetture(window);
            pastiDellAltraCucina(app);
            aspettaLetture(window);
            richiestaDelCollegato(app);
            aspettaLetture(window);
            profiloDiOgniAzienda(app);
            // What the consultant opened of Acme's documents ("Cosa ha aperto").
            const auto aperture = run(leggiAperture(uidVeri.value(QStringLiteral("sara-gallo"))));
            // Expects the single imported record sara-1. Its uid was rewritten with the others, so
            // the search uses Sara's real one. Giulia comes before Sara in the list, so no visit
            // by Sara has happened yet in this test.
            EXPECT_TRUE(aperture.ok() && aperture.value().numero == 1)
                << (aperture.ok() ? "" : aperture.error().message.toStdString());
        }
        // Paolo is the kitchen's account, the role that sees the customers of every company served
        // by K1, and so also Dario of Dora.
        if (p == QLatin1String("paolo-conti")) {
            allergieDiUnAltraAzienda(app);
            aspettaLetture(window);
        }
        mostrati = fallimentiMostrati(window);
        EXPECT_TRUE(mostrati.isEmpty()) << mostrati.join(QLatin1Char('\n')).toStdString();
        // Lists what the rules refused, even where the page hid the failure or showed an empty
        // list instead.
        EXPECT_TRUE(annotati->rifiuti.isEmpty())
            << annotati->rifiuti.join(QLatin1Char('\n')).toStdString();
        // A second net beside the noted refusals: it catches a refusal that was only printed, for
        // example by code that does not go through the noting database.
        EXPECT_EQ(console.count(QStringLiteral("permission-denied")), 0)
            << console.lines().join(QLatin1Char('\n')).toStdString();

        // Everything started for this person is taken down before the next round: first the window
        // with its widgets, then the sign-in, then the hooks, singletons and current database.
        // State left behind would make the next person start with this one's menu or data.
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
