/*
 * Exercises the admin tool's import, export, check, outbox and apply-code on real SQLite files in
 * a temporary directory. Most tests import JSON built by small helpers, then reopen the file by
 * its path to compare the stored documents and accounts, or sign in to prove that a password
 * works. Documents and accounts live in the same database file, so a failed import is checked on
 * both sides. Some tests call the functions in this process; those about killing an import, or
 * about others writing during one, start the tool's binary. Exit code 0 means done, 1 a failed
 * command and 2 an unknown one.
 */
#include "backend/schema/aziende_pubbliche_record.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/db/embedded.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"
#include "tools/orvanto-admin/export_pages.h"
#include "tools/orvanto-admin/value_json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using orv::test::run;
namespace admin = orv::admin;
namespace db = orv::db;

namespace {

// The lowest hashing cost keeps the tests quick. It is passed to the imports and to the sign-in
// service alike.
const auto kCost = orv::auth::PasswordHashCost::minimum();

// Goes to JSON and back with the values a plain JSON number or string would lose or confuse:
// non-finite doubles, whole doubles, bytes, times, references and a map whose own key starts with
// a dollar sign.
TEST(ValueJson, EveryKindRoundTripsExactly) {
    // A map with one "$" key looks just like a tagged value. It has to come back as a map and not
    // be refused as an unknown tag.
    db::Map nested{{QStringLiteral("$solo"), db::Value(1)}};
    const db::Value value(db::Map{
        {QStringLiteral("null"), db::Value()},
        {QStringLiteral("bool"), db::Value(true)},
        {QStringLiteral("int"), db::Value(qint64(9007199254740993LL))},
        {QStringLiteral("negative"), db::Value(-7)},
        {QStringLiteral("wholeDouble"), db::Value(2.0)},
        {QStringLiteral("double"), db::Value(0.25)},
        {QStringLiteral("nan"), db::Value(std::numeric_limits<double>::quiet_NaN())},
        {QStringLiteral("inf"), db::Value(-std::numeric_limits<double>::infinity())},
        {QStringLiteral("time"), db::Value(db::Timestamp{1768467600, 123456789})},
        {QStringLiteral("text"), db::Value(QStringLiteral("città \"x\""))},
        {QStringLiteral("bytes"), db::Value::bytes(QByteArray("\0\1\2", 3))},
        {QStringLiteral("ref"), db::Value::reference(QStringLiteral("users/abc"))},
        {QStringLiteral("geo"), db::Value(db::GeoPoint{45.46, 9.19})},
        {QStringLiteral("array"),
         db::Value(db::Array{db::Value(1), db::Value(QStringLiteral("a"))})},
        {QStringLiteral("dollarMap"), db::Value(nested)},
    });
    // Through text, as a file carries it.
    const QByteArray text =
        QJsonDocument(admin::valueToJson(value).toObject()).toJson(QJsonDocument::Compact);
    auto back = admin::valueFromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    // The map holds a NaN, so this passes only because Value counts a NaN equal to a NaN, unlike
    // the plain comparison of doubles.
    EXPECT_EQ(*back, value) << back->debugString().toStdString();
    // The kinds are checked apart from the equality, so that the test does not depend on how Value
    // compares an integer with a double of the same amount.
    EXPECT_EQ(back->toMap().value(QStringLiteral("int")).kind(), db::Value::Kind::Integer);
    EXPECT_EQ(back->toMap().value(QStringLiteral("wholeDouble")).kind(), db::Value::Kind::Double);
}

// A page that met its deadline is asked again smaller, a quick one lets the
// size grow back, and a slow one keeps it: against a server whose every request
// costs the same whatever its size, halving on slowness alone multiplied the
// requests (300,000 documents in pages of 50).
TEST(ExportPages, TheNextPageShrinksOnlyOnADeadlineAndGrowsBackWhenQuick) {
    using admin::ExportPageOutcome;
    // The rows fix the bounds as well as the steps. The size doubles after a quick page, 300 to
    // 600, but stays at 1000 once there; it halves after a deadline, but 60 gives 50 and not 30,
    // and 50 stays 50.
    const struct {
        int asked;
        ExportPageOutcome outcome;
        int next;
    } rows[] = {
        {1000, ExportPageOutcome::Slow, 1000},
        {1000, ExportPageOutcome::Quick, 1000},
        {1000, ExportPageOutcome::DeadlineExceeded, 500},
        {500, ExportPageOutcome::Slow, 500},
        {500, ExportPageOutcome::Quick, 1000},
        {300, ExportPageOutcome::Quick, 600},
        {60, ExportPageOutcome::DeadlineExceeded, 50},
        {50, ExportPageOutcome::DeadlineExceeded, 50},
    };
    for (const auto &r : rows)
        EXPECT_EQ(admin::nextExportPage(r.asked, r.outcome), r.next)
            << r.asked << " asked, outcome " << int(r.outcome);
}

TEST(ValueJson, BadValuesAreRefusedWithAReason) {
    // Each text is valid JSON, so the refusal has to come from valueFromJson and not from the
    // parser. The value sits under "v" because a JSON document cannot be a bare value here: it is
    // read as an object first.
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"unknown tag", R"({"v": {"$data": 1}})"},
        {"timestamp text", R"({"v": {"$timestamp": "ieri"}})"},
        {"timestamp without zone", R"({"v": {"$timestamp": "2026-01-15T09:00:00"}})"},
        {"bytes not base64", R"({"v": {"$bytes": "!!"}})"},
        {"reference to a collection", R"({"v": {"$reference": "users"}})"},
        {"geopoint out of range", R"({"v": {"$geopoint": [95, 0]}})"},
        {"array in array", R"({"v": [[1]]})"},
        {"empty field name", R"({"v": {"": 1}})"},
    };
    for (const auto &[name, json] : rows) {
        auto v =
            admin::valueFromJson(QJsonDocument::fromJson(json).object().value(QStringLiteral("v")));
        EXPECT_EQ(v.errorCode(), QStringLiteral("invalid-argument")) << name;
        if (!v.ok()) {
            EXPECT_FALSE(v.error().message.isEmpty()) << name;
        }
    }
}

// Gives each test a fresh directory, so no file exists until the test makes one. The helpers take
// a path and open the file anew for each question, which keeps the checks independent of the
// handles the import used.
class AdminToolTest : public ::testing::Test {
protected:
    QString dbPath(const QString &name = QStringLiteral("data.sqlite")) const {
        return dir.filePath(name);
    }

    // Answers each password question from the list and records who was asked.
    admin::PasswordSource passwords(QStringList answers) {
        // The lambda owns a copy of the answers and is mutable because it uses them up, one a
        // question. It also holds `this`, so it must not outlive the fixture. With the list empty
        // it returns nothing, which the import takes as no password given; passwords({}) therefore
        // also proves that nobody was asked.
        return [this, answers](const QString &email) mutable -> std::optional<QString> {
            asked << email;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
    }

    // Opens the sign-in service on the same file the documents are in. The caller owns it, and the
    // file stays open through it until it is destroyed, which is why some tests keep it in a block
    // of its own.
    std::unique_ptr<orv::auth::EmbeddedAuthService> auth(const QString &path) {
        orv::auth::EmbeddedAuthOptions options;
        options.databasePath = path;
        options.hashCost = kCost;
        return std::move(orv::auth::EmbeddedAuthService::open(options, nullptr)).value();
    }

    // Gives the error code of the attempt, which is empty when the sign-in succeeds; the tests
    // compare it with "".
    QString signIn(const QString &path, const QString &email, const QString &password) {
        auto service = auth(path);
        return run(service->signInWithEmailAndPassword(email, password)).errorCode();
    }

    // Keeps two cases apart: no value when the document does not exist, an empty map when it
    // exists without fields. Many tests write documents with no fields and count on the
    // difference.
    std::optional<db::Map> document(const QString &path, const QString &docPath) {
        auto database = db::openEmbeddedDatabase(path);
        EXPECT_TRUE(database.ok());
        auto snap = run(database.value()->get(db::DocumentReference(docPath)));
        EXPECT_TRUE(snap.ok());
        if (!snap->exists())
            return std::nullopt;
        return snap->data();
    }

    // Builds the import text from Qt's JSON objects. These hold a key once, so the cases with a
    // repeated key have to be written as raw text instead.
    static QByteArray file(const QJsonArray &documents, const QJsonArray &accounts) {
        return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents},
                                         {QStringLiteral("accounts"), accounts}})
            .toJson();
    }
    static QJsonObject doc(const QString &path, const QJsonObject &fields) {
        return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("fields"), fields}};
    }

    QTemporaryDir dir;
    // The addresses asked for, in order. They add up over the whole test, so a test that wants to
    // look at a later import alone has to clear them first.
    QStringList asked;
};

// Anna comes without a hash and must be asked for a password, while bea brings a hash and must
// not. Both have to be able to sign in afterwards, which proves that the hash was stored as given.
TEST_F(AdminToolTest, ImportWritesDocumentsAndAccounts) {
    const QString hash = orv::auth::hashPassword(QStringLiteral("gia-hashata"), kCost).value();
    const QByteArray json = file(
        {doc(QStringLiteral("aziende/acme"),
             {{QStringLiteral("nome"), QStringLiteral("Acme")},
              {QStringLiteral("dipendenti"), 12},
              {QStringLiteral("creata"), QJsonObject{{QStringLiteral("$timestamp"),
                                                      QStringLiteral("2026-01-15T09:00:00Z")}}}}),
         doc(QStringLiteral("aziende/acme/sedi/milano"),
             {{QStringLiteral("cap"), QStringLiteral("20100")}})},
        {QJsonObject{{QStringLiteral("email"), QStringLiteral("Anna@Example.com")},
                     {QStringLiteral("displayName"), QStringLiteral("Anna")}},
         QJsonObject{{QStringLiteral("uid"), QStringLiteral("bea-uid")},
                     {QStringLiteral("email"), QStringLiteral("bea@example.com")},
                     {QStringLiteral("passwordHash"), hash},
                     {QStringLiteral("emailVerified"), true}}});

    auto summary =
        run(admin::importData(dbPath(), json, passwords({QStringLiteral("password-anna")}), kCost));
    ASSERT_TRUE(summary.ok()) << summary.error().message.toStdString();
    EXPECT_EQ(summary->documents, 2);
    EXPECT_EQ(summary->accounts, 2);
    EXPECT_EQ(asked, QStringList{QStringLiteral("anna@example.com")})
        << "only accounts without a hash are asked";

    const auto acme = document(dbPath(), QStringLiteral("aziende/acme"));
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->value(QStringLiteral("dipendenti")), db::Value(12));
    // 2026-01-15 at 9:00 UTC is 1768467600 seconds after 1970: 1767225600 for the start of the
    // year, 14 days of 86400 and 9 hours of 3600.
    EXPECT_EQ(acme->value(QStringLiteral("creata")), db::Value(db::Timestamp{1768467600, 0}));
    EXPECT_TRUE(document(dbPath(), QStringLiteral("aziende/acme/sedi/milano")));

    EXPECT_EQ(signIn(dbPath(), QStringLiteral("anna@example.com"), QStringLiteral("password-anna")),
              "");
    EXPECT_EQ(signIn(dbPath(), QStringLiteral("bea@example.com"), QStringLiteral("gia-hashata")),
              "");
}

// Reads a document with its record class: every key must be one the class
// knows, of the kind it reads.
template <typename R> std::optional<R> readRecord(const db::DocumentSnapshot &doc) {
    // Reading alone would not show a misspelt key in the sample, so the stored keys are also
    // compared with those the class declares. An unknown key fails the test but the reading goes
    // on, so one run can name several of them.
    const QStringList known = R::storedKeys();
    for (const QString &key : doc.data().keys())
        EXPECT_TRUE(known.contains(key))
            << doc.reference().path().toStdString() << ": " << key.toStdString();
    auto record = R::fromSnapshot(doc);
    if (!record.ok()) {
        // The function returns a value, so ASSERT_ cannot be used. It records the failure and
        // returns nothing, and the caller stops on that.
        ADD_FAILURE() << record.error().message.toStdString();
        return std::nullopt;
    }
    return std::move(record).value();
}

// The sample the README points a newcomer to: one company with its settings
// document, one user of each role, each account signing in to the `users`
// document whose id is its uid, each user written as the server writes a new
// one (the flags the pages' queries filter on are there, set to false).
TEST_F(AdminToolTest, TheRepositorySampleImportsAndEachAccountFindsItsRecord) {
    QFile sample(QStringLiteral(ORVANTO_SAMPLE_IMPORT));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << ORVANTO_SAMPLE_IMPORT;
    // One password rule for everyone: asked at the import, 6 characters or more.
    const auto passwordOf = [](const QString &email) {
        return QStringLiteral("password-") + email.section(QLatin1Char('@'), 0, 0);
    };
    auto summary = run(admin::importData(
        dbPath(), sample.readAll(),
        [&](const QString &email) { return std::optional<QString>(passwordOf(email)); }, kCost));
    ASSERT_TRUE(summary.ok()) << summary.error().message.toStdString();
    EXPECT_EQ(summary->accounts, 8);

    auto database = db::openEmbeddedDatabase(dbPath());
    ASSERT_TRUE(database.ok());
    // Returns an empty list when the query fails, after recording the failure. The size checks at
    // the callers then stop the test before an element is read.
    const auto read = [&](const QString &collection) {
        auto query = run(database.value()->get(db::Query(db::CollectionReference(collection))));
        EXPECT_TRUE(query.ok()) << collection.toStdString();
        return query.ok() ? query->docs : QList<db::DocumentSnapshot>();
    };

    const auto companies = read(QStringLiteral("aziendePubbliche"));
    ASSERT_EQ(companies.size(), 1);
    const auto company = readRecord<orv::AziendePubblicheRecord>(companies[0]);
    ASSERT_TRUE(company);
    EXPECT_FALSE(company->isStudio());

    // The company's settings document names its group, the company included.
    bool gruppo = false;
    for (const db::DocumentSnapshot &doc : read(QStringLiteral("liste"))) {
        const auto liste = readRecord<orv::ListeRecord>(doc);
        ASSERT_TRUE(liste);
        if (liste->azienda() == company->azienda())
            gruppo = liste->aziendeGrup().contains(company->azienda());
    }
    EXPECT_TRUE(gruppo) << "liste of the company with aziendeGrup";

    const auto users = read(QStringLiteral("users"));
    ASSERT_EQ(users.size(), 8);
    const auto employees = read(QStringLiteral("infoUtenti"));
    // Compares the number of copies with the number of users; it does not look at which user each
    // copy belongs to.
    EXPECT_EQ(employees.size(), users.size()) << "one HR copy per user";
    QStringList roles;
    for (const db::DocumentSnapshot &doc : users) {
        const auto user = readRecord<orv::UsersRecord>(doc);
        ASSERT_TRUE(user);
        SCOPED_TRACE(user->email().toStdString());
        EXPECT_EQ(user->azienda(), company->azienda());
        EXPECT_GT(user->numeroID(), 0) << "number 0 means no number";
        // These are looked for in the raw document, because a record read from it could give a
        // default for a missing flag and so hide that the field is not there.
        for (const char *flag : {"onOff", "noTimb", "saltaGrado", "privacy", "isRspp"})
            EXPECT_TRUE(doc.data().contains(QString::fromLatin1(flag)))
                << flag << ": a query on it skips a user without it";
        EXPECT_TRUE(user->onOff());
        EXPECT_FALSE(user->noTimb());
        // The order decides the role of a user who fits more than one: the management level comes
        // first, then the safety officer, then the employer, and the grade is used only when none
        // of these applies. A grade of 1 gives "employee" and 4 "director"; 0 or a number past the
        // list gives an empty text, which cannot match the expected roles.
        if (user->livelloGestione() == QLatin1String("Amministratore"))
            roles << QStringLiteral("administrator");
        else if (user->livelloGestione() == QLatin1String("QuadroHR"))
            roles << QStringLiteral("HR");
        else if (user->livelloGestione() == QLatin1String("Cucina"))
            roles << QStringLiteral("kitchen");
        else if (user->isRspp())
            roles << QStringLiteral("safety officer");
        else if (!user->datoreDi().isEmpty())
            roles << QStringLiteral("employer");
        else
            roles << QStringList{QString(), QStringLiteral("employee"),
                                 QStringLiteral("head of department"), QStringLiteral("manager"),
                                 QStringLiteral("director")}
                         .value(int(user->grado()));

        // Signs in on the file while `database` still has it open, with the password the import
        // was given for this address.
        auto service = auth(dbPath());
        auto signedIn =
            run(service->signInWithEmailAndPassword(user->email(), passwordOf(user->email())));
        ASSERT_TRUE(signedIn.ok()) << user->email().toStdString();
        EXPECT_EQ(signedIn->uid, doc.reference().id()) << "the account's uid is its record's id";
    }
    roles.sort();
    // Sorted by character code, so "HR" in capitals comes before the lower-case names. Eight
    // different roles for eight users means that each role appears once.
    EXPECT_EQ(roles, (QStringList{"HR", "administrator", "employee", "employer",
                                  "head of department", "kitchen", "manager", "safety officer"}));
}

// Each row breaks one thing in a file that is otherwise good, and most put a valid document first.
// If the import wrote as it went, that first document would be left behind.
TEST_F(AdminToolTest, OneBadEntryImportsNothingAndNamesItsPosition) {
    const QJsonObject good = doc(QStringLiteral("aziende/a"), {{QStringLiteral("n"), 1}});
    const QJsonObject anna{{QStringLiteral("email"), QStringLiteral("anna@example.com")}};
    struct Row {
        const char *name;
        QByteArray json;
        QStringList answers;
        // A piece of the expected message. Documents and accounts are counted from 1, characters
        // from 0: in the row with n = 9223372036854775808, which is 2^63 and one more than a
        // signed 64-bit integer holds, the text before the number is 48 characters long, so the
        // number starts at character 48. A repeated key is placed at its second opening quote:
        // after "n":1 and the comma that is character 50.
        const char *position;
    };
    const std::vector<Row> rows = {
        {"bad document path",
         file({good, doc(QStringLiteral("aziende/b"), {}), doc(QStringLiteral("aziende"), {})},
              {anna}),
         {"password-anna"},
         "documento n. 3"},
        {"bad value",
         file({good, doc(QStringLiteral("aziende/b"),
                         {{QStringLiteral("t"), QJsonObject{{QStringLiteral("$timestamp"), 5}}}})},
              {anna}),
         {"password-anna"},
         "documento n. 2"},
        {"repeated path", file({good, good}, {}), {}, "documento n. 2"},
        {"document without fields",
         file({QJsonObject{{QStringLiteral("path"), QStringLiteral("a/b")}}}, {}),
         {},
         "documento n. 1"},
        {"bad e-mail",
         file({good}, {anna, QJsonObject{{QStringLiteral("email"), QStringLiteral("bea")}}}),
         {"password-anna"},
         "account n. 2"},
        {"plain password in the file",
         file({good}, {QJsonObject{{QStringLiteral("email"), QStringLiteral("c@example.com")},
                                   {QStringLiteral("password"), QStringLiteral("in-chiaro")}}}),
         {},
         "account n. 1"},
        {"repeated e-mail",
         file({good},
              {anna, QJsonObject{{QStringLiteral("email"), QStringLiteral("ANNA@example.com")}}}),
         {"password-anna", "altra-pass"},
         "account n. 2"},
        {"no password given", file({good}, {anna}), {}, "account n. 1"},
        {"weak password given", file({good}, {anna}), {"123"}, "account n. 1"},
        {"not a hash",
         file({good}, {QJsonObject{{QStringLiteral("email"), QStringLiteral("d@example.com")},
                                   {QStringLiteral("passwordHash"), QStringLiteral("md5:abc")}}}),
         {},
         "account n. 1"},
        {"not JSON", QByteArray("{\"documents\": ["), {}, "JSON non valido"},
        {"integer beyond 64 bits",
         R"({"documents":[{"path":"aziende/a","fields":{"n":9223372036854775808}}]})",
         {},
         "numero intero 9223372036854775808 oltre i 64 bit al carattere 48"},
        {"negative integer beyond 64 bits",
         R"({"documents":[{"path":"aziende/a","fields":{"n":-9223372036854775809}}]})",
         {},
         "oltre i 64 bit al carattere 48"},
        {"repeated field",
         R"({"documents":[{"path":"aziende/a","fields":{"n":1,"n":2}}]})",
         {},
         "chiave \"n\" ripetuta al carattere 50"},
        {"repeated field written with an escape",
         R"({"documents":[{"path":"aziende/a","fields":{"n":1,"\u006e":2}}]})",
         {},
         "chiave \"n\" ripetuta al carattere 50"},
        {"repeated top-level key",
         R"({"accounts":[],"documents":[{"path":"aziende/a","fields":{"n":1}}],"accounts":[]})",
         {},
         "chiave \"accounts\" ripetuta al carattere 67"},
        {"e-mail with a line break",
         file({good}, {QJsonObject{{QStringLiteral("email"), QStringLiteral("e@example.com\n")}}}),
         {"password-e"},
         "account n. 1"},
        {"NUL in a document id",
         file({good, doc(QStringLiteral("aziende/b") + QChar(u'\0') + QStringLiteral("x"), {})},
              {}),
         {},
         "documento n. 2: percorso con il carattere NUL"},
        {"NUL in a field name",
         file({good, doc(QStringLiteral("aziende/b"),
                         {{QStringLiteral("n") + QChar(u'\0') + QStringLiteral("x"), 1}})},
              {}),
         {},
         "documento n. 2"},
        {"NUL in a nested text",
         file({good,
               doc(QStringLiteral("aziende/b"),
                   {{QStringLiteral("m"),
                     QJsonObject{{QStringLiteral("t"), QStringLiteral("a") + QChar(u'\0')}}}})},
              {}),
         {},
         "documento n. 2: \"aziende/b\": il campo \"m.t\" contiene il carattere NUL"},
        {"NUL in a text of an array",
         file({good, doc(QStringLiteral("aziende/b"),
                         {{QStringLiteral("l"),
                           QJsonArray{QStringLiteral("ok"), QString(QChar(u'\0'))}}})},
              {}),
         {},
         "il campo \"l[1]\" contiene il carattere NUL"},
        {"NUL in a uid",
         file({good}, {QJsonObject{{QStringLiteral("email"), QStringLiteral("g@example.com")},
                                   {QStringLiteral("uid"),
                                    QStringLiteral("u") + QChar(u'\0') + QStringLiteral("v")}}}),
         {"password-g"},
         "account n. 1: \"uid\" contiene il carattere NUL"},
        {"cut hash",
         file({good}, {QJsonObject{
                          {QStringLiteral("email"), QStringLiteral("f@example.com")},
                          {QStringLiteral("passwordHash"),
                           orv::auth::hashPassword(QStringLiteral("x-123456"), kCost)->left(40)}}}),
         {},
         "account n. 1"},
    };
    for (const Row &row : rows) {
        // All the rows share one database file. That works because none of them may write to it,
        // and it makes the checks stricter: anything left by one row would also be seen by the
        // rows after it.
        auto result = run(admin::importData(dbPath(), row.json, passwords(row.answers), kCost));
        // Stops the whole test, since after an import that went through the file is no longer
        // empty and the following rows would fail for no reason of their own.
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.errorCode(), QStringLiteral("invalid-argument")) << row.name;
        EXPECT_TRUE(result.error().message.contains(QString::fromLatin1(row.position)))
            << row.name << ": " << result.error().message.toStdString();
        EXPECT_FALSE(document(dbPath(), QStringLiteral("aziende/a"))) << row.name;
        auto store = orv::auth::AccountStore::open(dbPath());
        // Several rows contain a valid account with its password given, so an account stored
        // before the bad entry was found would show up here.
        EXPECT_TRUE(store.value()->accounts()->isEmpty()) << row.name;
    }
}

TEST_F(AdminToolTest, AccountAlreadyInTheDatabaseStopsTheImport) {
    ASSERT_TRUE(run(admin::importData(dbPath(),
                                      file({}, {QJsonObject{{QStringLiteral("email"),
                                                             QStringLiteral("anna@example.com")}}}),
                                      passwords({QStringLiteral("password-anna")}), kCost))
                    .ok());
    // The address is valid and given once in this file, so the clash can be found only by looking
    // at the accounts already stored. The position in the message is still the one in the new
    // file.
    auto again = run(admin::importData(
        dbPath(),
        file({doc(QStringLiteral("aziende/a"), {})},
             {QJsonObject{{QStringLiteral("email"), QStringLiteral("anna@example.com")}}}),
        passwords({QStringLiteral("altra-password")}), kCost));
    EXPECT_TRUE(again.error().message.contains(QStringLiteral("account n. 1")));
    EXPECT_FALSE(document(dbPath(), QStringLiteral("aziende/a")));
    // The old password still signs in, so the refused import did not replace it with the new one.
    EXPECT_EQ(signIn(dbPath(), QStringLiteral("anna@example.com"), QStringLiteral("password-anna")),
              "");
}

// Checks that a long list is written to its end. The total is 1203, and v1202 is the last
// document, so a final batch that was dropped or cut short would show in the content as well as in
// the count.
TEST_F(AdminToolTest, ManyDocumentsGoInSeveralBatches) {
    QJsonArray documents;
    for (int i = 0; i < 1203; ++i)
        documents.append(doc(QStringLiteral("voci/v%1").arg(i), {{QStringLiteral("n"), i}}));
    auto summary = run(admin::importData(dbPath(), file(documents, {}), passwords({}), kCost));
    ASSERT_TRUE(summary.ok()) << summary.error().message.toStdString();
    EXPECT_EQ(summary->documents, 1203);
    EXPECT_EQ(document(dbPath(), QStringLiteral("voci/v1202")),
              (db::Map{{QStringLiteral("n"), db::Value(1202)}}));
}

// An import writes accounts and documents, and here the documents fail. The accounts must be gone
// afterwards, or a second try of the same file would be stopped by the account it had left itself.
TEST_F(AdminToolTest, FailedDocumentWriteTakesTheAccountsBack) {
    auto database = db::openEmbeddedDatabase(dbPath());
    auto store = orv::auth::AccountStore::open(dbPath());
    // The fault is set on this open database object, so the test calls importInto with its own
    // database and store. importData takes a path and would open the file itself, without the
    // fault.
    database.value()->faults().failBatchWrite = 2;
    auto result = run(admin::importInto(
        *database.value(), *store.value(),
        file({doc(QStringLiteral("aziende/a"), {}), doc(QStringLiteral("aziende/b"), {})},
             {QJsonObject{{QStringLiteral("email"), QStringLiteral("anna@example.com")}}}),
        passwords({QStringLiteral("password-anna")}), kCost));
    EXPECT_EQ(result.errorCode(), QStringLiteral("unavailable"));
    EXPECT_TRUE(store.value()->accounts()->isEmpty());
    // The file has two documents and the first must be missing too: the batch is kept whole or not
    // at all.
    EXPECT_FALSE(document(dbPath(), QStringLiteral("aziende/a")));
}

// Measures how long an import takes, then starts the tool again and again on a file with data and
// kills it at different points. After each kill the file must hold either just what it had before
// or the complete import.
TEST_F(AdminToolTest, AnImportKilledAtAnyPointLeavesTheFileAsItWas) {
    const QJsonObject anna{{QStringLiteral("email"), QStringLiteral("anna@example.com")}};
    ASSERT_TRUE(run(admin::importData(
                        dbPath(),
                        file({doc(QStringLiteral("aziende/esistente"), {{QStringLiteral("n"), 1}})},
                             {anna}),
                        passwords({QStringLiteral("password-anna")}), kCost))
                    .ok());
    constexpr int kDocuments = 10000;
    QJsonArray documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.append(doc(QStringLiteral("voci/v%1").arg(i), {{QStringLiteral("n"), i}}));
    // Bea comes with a hash because the tool runs as a separate process with nobody there to
    // answer a password question.
    const QJsonObject bea{{QStringLiteral("email"), QStringLiteral("bea@example.com")},
                          {QStringLiteral("passwordHash"),
                           orv::auth::hashPassword(QStringLiteral("password-bea"), kCost).value()}};
    const QString source = dir.filePath(QStringLiteral("grande.json"));
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file(documents, {bea}));
    }
    // Runs the tool on a file; killed after the given time unless done by then.
    const auto importInto = [&](const QString &target, qint64 killAfterMs) {
        // True means that the tool ended by itself in time, and then its exit code must be 0;
        // false means it was killed. On Unix kill() sends SIGKILL, which a process cannot catch,
        // so the tool gets no chance to tidy up.
        QProcess tool;
        tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
                   {QStringLiteral("import"), target, source});
        EXPECT_TRUE(tool.waitForStarted());
        if (!tool.waitForFinished(int(killAfterMs))) {
            tool.kill();
            // Waits for the killed process to be gone, so that it no longer holds the file when
            // the counts are taken.
            tool.waitForFinished();
            return false;
        }
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return true;
    };
    // Reduces the file to three facts compared together: documents imported, accounts present, and
    // whether the document from before is still there. A mixed state, such as all the documents
    // with one account, matches neither allowed result.
    const auto counts = [&](const QString &target) {
        auto database = db::openEmbeddedDatabase(target);
        const qint64 voci =
            run(database.value()->count(db::CollectionReference(QStringLiteral("voci")).query()))
                .value();
        const bool kept =
            run(database.value()->get(db::DocumentReference(QStringLiteral("aziende/esistente"))))
                ->exists();
        auto store = orv::auth::AccountStore::open(target);
        return std::tuple(voci, store.value()->accounts()->size(), kept);
    };

    QElapsedTimer whole;
    whole.start();
    // The timing run goes to another file, so the one under test still has its first content when
    // the kills begin.
    ASSERT_TRUE(importInto(dbPath(QStringLiteral("misura.sqlite")), 120000));
    // At least 50 ms, so that the percentages below still give different moments on a quick
    // machine.
    const qint64 duration = std::max<qint64>(whole.elapsed(), 50);

    // A fixed seed gives the same series of shifts at each run, though the moment measured on the
    // clock still varies.
    std::mt19937 random(20260115);
    for (const int percent : {5, 20, 35, 50, 65, 80, 95}) {
        // A percentage of the measured time, moved by -10 to +9 ms. With 1000 ms measured, 20
        // percent falls between 190 and 209 ms. A short duration can make this negative, so the
        // call below uses at least 1 ms.
        const qint64 at = duration * percent / 100 + qint64(random() % 20) - 10;
        SCOPED_TRACE(testing::Message() << "killed after " << at << " ms of " << duration);
        // The result is not used: the tool may finish before its time is up, and the state found
        // afterwards is judged the same way.
        importInto(dbPath(), std::max<qint64>(at, 1));
        const auto state = counts(dbPath());
        const auto before = std::tuple(qint64(0), qsizetype(1), true);
        const auto after = std::tuple(qint64(kDocuments), qsizetype(2), true);
        EXPECT_TRUE(state == before || state == after)
            << std::get<0>(state) << " documents, " << std::get<1>(state) << " accounts";
        // Done (also when killed just after the swap): nothing left to try.
        if (state != before)
            return;
    }
    // Reached when each of the seven runs was stopped before it took effect. Whatever they left
    // behind must not prevent a full import into the same file.
    ASSERT_TRUE(importInto(dbPath(), 120000));
    EXPECT_EQ(counts(dbPath()), std::tuple(qint64(kDocuments), qsizetype(2), true));
}

// A handle opened before the import stays open through it. It must see the imported document, and
// what it writes later must land in the file that the path names.
TEST_F(AdminToolTest, AFileInUseByAnotherProgramTakesTheImportAndKeepsWriting) {
    const QByteArray first =
        file({doc(QStringLiteral("aziende/a"), {{QStringLiteral("n"), 1}})}, {});
    ASSERT_TRUE(run(admin::importData(dbPath(), first, passwords({}), kCost)).ok());
    auto inUse = db::openEmbeddedDatabase(dbPath());
    ASSERT_TRUE(inUse.ok());
    ASSERT_TRUE(
        run(inUse.value()->get(db::DocumentReference(QStringLiteral("aziende/a"))))->exists());

    const QByteArray second =
        file({doc(QStringLiteral("aziende/b"), {{QStringLiteral("n"), 2}})}, {});
    auto imported = run(admin::importData(dbPath(), second, passwords({}), kCost));
    ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
    // The program that has it open sees the import and goes on writing into it.
    EXPECT_TRUE(
        run(inUse.value()->get(db::DocumentReference(QStringLiteral("aziende/b"))))->exists());
    ASSERT_TRUE(run(inUse.value()
                        ->batch()
                        .set(db::DocumentReference(QStringLiteral("aziende/c")), db::Map{})
                        .commit())
                    .ok());
    // The handle is closed and the documents are read through the path again. Had the import put
    // another file in its place, the write of aziende/c could have gone to the old one, and it
    // would be missing here.
    inUse.value().reset();
    EXPECT_TRUE(document(dbPath(), QStringLiteral("aziende/a")));
    EXPECT_TRUE(document(dbPath(), QStringLiteral("aziende/b")));
    EXPECT_TRUE(document(dbPath(), QStringLiteral("aziende/c")));
}

// A source file of many small documents, for imports that take a while.
QString writeLargeSource(const QTemporaryDir &dir, int documents) {
    // Writes documents voci/v0 to voci/v(n-1) to "grande.json" in the given directory and returns
    // the path. There is no "accounts" key, so the tool has no password to ask for. The file is
    // closed when the function returns, before a caller starts the tool on it.
    QJsonArray list;
    for (int i = 0; i < documents; ++i)
        list.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("voci/v%1").arg(i)},
                                {QStringLiteral("fields"), QJsonObject{{QStringLiteral("n"), i}}}});
    const QString source = dir.filePath(QStringLiteral("grande.json"));
    QFile out(source);
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("documents"), list}}).toJson());
    return source;
}

// The rule for a program that writes while an import runs: a write is either acknowledged and
// still there afterwards, or refused with an error. An acknowledged write that the import then
// loses is what this looks for.
TEST_F(AdminToolTest, AnotherProgramsWritesDuringAnImportAreKeptOrRefused) {
    ASSERT_TRUE(run(admin::importData(dbPath(), file({doc(QStringLiteral("aziende/a"), {})}, {}),
                                      passwords({}), kCost))
                    .ok());
    const QString source = writeLargeSource(dir, 20000);
    QProcess tool;
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY), {QStringLiteral("import"), dbPath(), source});
    ASSERT_TRUE(tool.waitForStarted());

    // Another program writes one document at a time, opening the file anew
    // for each, while the import runs.
    QStringList acknowledged;
    int refused = 0;
    // Waiting 0 ms asks whether the tool has ended without pausing, so the writes follow one
    // another as fast as they can for as long as it runs.
    for (int i = 0; !tool.waitForFinished(0); ++i) {
        auto other = db::openEmbeddedDatabase(dbPath());
        ASSERT_TRUE(other.ok()) << other.error().message.toStdString();
        const QString path = QStringLiteral("altri/w%1").arg(i);
        const auto written =
            run(other.value()->batch().set(db::DocumentReference(path), db::Map{}).commit());
        if (written.ok()) {
            acknowledged << path;
        } else {
            ++refused;
            // Being refused is allowed for one reason, that the database is busy; another error
            // fails the test.
            EXPECT_TRUE(written.error().message.contains(QStringLiteral("database occupato")))
                << written.error().message.toStdString();
        }
    }
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // At least one write was tried while the tool ran. Without this the test would pass with
    // nothing checked when the import ends too soon.
    EXPECT_GT(acknowledged.size() + refused, 0);
    auto after = db::openEmbeddedDatabase(dbPath());
    for (const QString &path : acknowledged)
        EXPECT_TRUE(run(after.value()->get(db::DocumentReference(path)))->exists())
            << path.toStdString() << " was acknowledged and is gone";
    EXPECT_EQ(
        run(after.value()->count(db::CollectionReference(QStringLiteral("voci")).query())).value(),
        20000);
}

// Two imports into the same database file: the first is a separate process with enough documents
// to last a while, the second is called here while the first is still at work.
TEST_F(AdminToolTest, ASecondImportOfTheSameFileIsRefusedAtOnce) {
    ASSERT_TRUE(run(admin::importData(dbPath(), file({doc(QStringLiteral("aziende/a"), {})}, {}),
                                      passwords({}), kCost))
                    .ok());
    const QString source = writeLargeSource(dir, 20000);
    QProcess tool;
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY), {QStringLiteral("import"), dbPath(), source});
    ASSERT_TRUE(tool.waitForStarted());
    // Under way once its copy is there.
    while (!QFileInfo::exists(dbPath() + QStringLiteral(".import")) && !tool.waitForFinished(5))
        ;
    // The wait above also ends when the tool exits. If the tool is no longer running there are not
    // two imports at once, and the checks below would mean nothing.
    ASSERT_EQ(tool.state(), QProcess::Running) << "the import ended before the second began";

    QElapsedTimer took;
    took.start();
    auto second = run(admin::importData(
        dbPath(), file({doc(QStringLiteral("aziende/seconda"), {})}, {}), passwords({}), kCost));
    // Two seconds is far less than the first import may take, so the second must be refused
    // straight away and not wait for its turn.
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(second.errorCode(), QStringLiteral("failed-precondition"));
    if (!second.ok()) {
        EXPECT_TRUE(second.error().message.contains(QStringLiteral("un'altra importazione")))
            << second.error().message.toStdString();
    }

    // The first import must not suffer from the refused one: it ends with 0 and has written its
    // 20000 documents.
    ASSERT_TRUE(tool.waitForFinished(300000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    auto after = db::openEmbeddedDatabase(dbPath());
    EXPECT_EQ(
        run(after.value()->count(db::CollectionReference(QStringLiteral("voci")).query())).value(),
        20000);
    EXPECT_FALSE(document(dbPath(), QStringLiteral("aziende/seconda")));
    // The working copy beside the database is gone at the end. Its presence is what the loop above
    // took as the sign of an import under way.
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral(".import")));
}

// Takes a database out to JSON and into a second file, to show that an account can move without
// its password being known: the hash goes with it and the old password signs in on the copy.
TEST_F(AdminToolTest, ExportCarriesHashesNeverPasswordsAndReimports) {
    // The quota is written as a tagged double with a whole amount. It has to come out of the copy
    // as 3.0 and not as the integer 3, which is checked at the end of the round trip.
    const QByteArray json =
        file({doc(QStringLiteral("aziende/acme"),
                  {{QStringLiteral("quota"), QJsonObject{{QStringLiteral("$double"), 3}}}}),
              doc(QStringLiteral("aziende/acme/sedi/roma"), {{QStringLiteral("n"), 1}}),
              doc(QStringLiteral("altro/x"), {{QStringLiteral("n"), 2}})},
             {QJsonObject{{QStringLiteral("email"), QStringLiteral("anna@example.com")},
                          {QStringLiteral("phoneNumber"), QStringLiteral("+39 02 1234")}}});
    ASSERT_TRUE(
        run(admin::importData(dbPath(), json, passwords({QStringLiteral("password-anna")}), kCost))
            .ok());

    // Asks for a collection and one below a document, so two documents are expected. altro/x is in
    // the database but in neither of them, and must not appear.
    auto exported = run(admin::exportData(
        dbPath(), {QStringLiteral("aziende"), QStringLiteral("aziende/acme/sedi")}));
    ASSERT_TRUE(exported.ok()) << exported.error().message.toStdString();
    // Looks through the whole text of the export, so the password would be found under any key and
    // not just in the account.
    EXPECT_FALSE(exported->contains("password-anna"));
    const QJsonObject root = QJsonDocument::fromJson(*exported).object();
    const QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_FALSE(accounts[0].toObject().contains(QStringLiteral("password")));
    EXPECT_TRUE(accounts[0]
                    .toObject()
                    .value(QStringLiteral("passwordHash"))
                    .toString()
                    .startsWith(QStringLiteral("$argon2id$")));
    EXPECT_EQ(root.value(QStringLiteral("documents")).toArray().size(), 2)
        << "only the collections asked";

    // The first import did ask for anna's password and recorded it. Cleared, the list shows what
    // the second import asks.
    asked.clear();
    auto reimported = run(
        admin::importData(dbPath(QStringLiteral("copia.sqlite")), *exported, passwords({}), kCost));
    ASSERT_TRUE(reimported.ok()) << reimported.error().message.toStdString();
    EXPECT_TRUE(asked.isEmpty()) << "hashes are carried, no password is asked";
    EXPECT_EQ(document(dbPath(QStringLiteral("copia.sqlite")), QStringLiteral("aziende/acme")),
              (db::Map{{QStringLiteral("quota"), db::Value(3.0)}}));
    EXPECT_EQ(signIn(dbPath(QStringLiteral("copia.sqlite")), QStringLiteral("anna@example.com"),
                     QStringLiteral("password-anna")),
              "");
    auto store = orv::auth::AccountStore::open(dbPath(QStringLiteral("copia.sqlite")));
    EXPECT_EQ(store.value()->accounts()->at(0).phoneNumber, QStringLiteral("+39 02 1234"));

    // Two segments name a document, and export takes collections, whose paths have an odd number
    // of segments.
    EXPECT_EQ(run(admin::exportData(dbPath(), {QStringLiteral("aziende/acme")})).errorCode(),
              QStringLiteral("invalid-argument"));
}

// The export holds password hashes, so both a new file and one that already existed must end up
// readable by the owner alone.
TEST_F(AdminToolTest, TheExportFileIsForItsOwnerOnly) {
    ASSERT_TRUE(run(admin::importData(dbPath(),
                                      file({}, {QJsonObject{{QStringLiteral("email"),
                                                             QStringLiteral("anna@example.com")}}}),
                                      passwords({QStringLiteral("password-anna")}), kCost))
                    .ok());
    const QString fresh = dir.filePath(QStringLiteral("nuovo.json"));
    const QString older = dir.filePath(QStringLiteral("vecchio.json"));
    {
        QFile existing(older);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("vecchio contenuto");
        // Starts as 0644. Writing into an existing file keeps its mode, so the tool has to narrow
        // it itself.
        ASSERT_TRUE(existing.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                            QFile::ReadGroup | QFile::ReadOther));
    }
    for (const QString &target : {fresh, older}) {
        SCOPED_TRACE(target.toStdString());
        QString input, output, errors;
        QTextStream in(&input), out(&output), err(&errors);
        ASSERT_EQ(
            run(admin::runCommand({QStringLiteral("export"), dbPath(), target}, in, out, err)), 0)
            << errors.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        // The mask leaves the nine permission bits and drops the file type that st_mode also
        // carries.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("$argon2id$"));
    }
}

// The import works on a copy beside the database, so the mode of the old file is not kept by
// itself. An existing file must come out with the mode it had, also when that lets the group read
// it, while a new one gets 0600.
TEST_F(AdminToolTest, TheImportedFileKeepsItsModeAndANewOneIsForItsOwnerOnly) {
    const QByteArray json =
        file({doc(QStringLiteral("aziende/a"), {{QStringLiteral("n"), 1}})}, {});
    struct Row {
        const char *name;
        std::optional<mode_t> before; // none: no file yet
        mode_t after;
    };
    const Row rows[] = {{"new file", std::nullopt, 0600},
                        {"owner only", 0600, 0600},
                        {"shared with the group", 0640, 0640}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("modo%1.sqlite").arg(n++));
        const QByteArray name = QFile::encodeName(path);
        // An import with nothing in it creates a real database to set the mode on. For the row
        // without a mode no file is made, so the import below is the one that creates it.
        if (row.before) {
            ASSERT_TRUE(run(admin::importData(path, file({}, {}), passwords({}), kCost)).ok());
            ASSERT_EQ(::chmod(name.constData(), *row.before), 0);
        }
        auto result = run(admin::importData(path, json, passwords({}), kCost));
        ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, row.after);
        EXPECT_TRUE(document(path, QStringLiteral("aziende/a")));
    }
}

// The file is one byte over the limit and must be refused on its size. It is sparse and has no
// valid JSON, so the message about the limit shows that its content was not what stopped the
// import.
TEST_F(AdminToolTest, AnImportFileOverTheLimitIsRefusedBeforeItIsRead) {
    const QString big = dir.filePath(QStringLiteral("grande.json"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sparse: the size without the disk space.
        ASSERT_TRUE(f.resize(admin::kImportFileLimitMiB * 1024 * 1024 + 1));
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run(admin::runCommand({QStringLiteral("import"), dbPath(), big}, in, out, err)), 1);
    // Reading and parsing that much would take longer, so the time is used as the sign that the
    // size was looked at first.
    EXPECT_LT(timer.elapsed(), 2000) << "the file was read";
    EXPECT_TRUE(
        errors.contains(QStringLiteral("più grande di %1 MiB").arg(admin::kImportFileLimitMiB)))
        << errors.toStdString();
    // The refusal comes before the database is opened, and so no empty file is left at its path.
    EXPECT_FALSE(QFile::exists(dbPath()));
}

// Runs apply-code on a pseudo-terminal, with the test at the other end as keyboard and screen.
// What the terminal sends back is what a person would see, so the password must not be in it.
TEST_F(AdminToolTest, APasswordTypedOnATerminalIsNotShown) {
    {
        // The block closes the service before the command works on the file. The reset request is
        // what puts the code in the outbox, where the test reads it in place of an e-mail.
        auto service = auth(dbPath());
        ASSERT_TRUE(run(service->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                                QStringLiteral("vecchia-password")))
                        .ok());
        ASSERT_TRUE(run(service->sendPasswordResetEmail(QStringLiteral("anna@example.com"))).ok());
    }
    auto store = orv::auth::AccountStore::open(dbPath());
    const QString code = store.value()->outbox()->at(0).code;

    // The master side receives what the screen would show and sends what is typed. O_NOCTTY keeps
    // the new terminal from becoming the controlling one of the test program.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Read as the program reads its standard input.
    FILE *terminal = fdopen(slave, "r");
    ASSERT_NE(terminal, nullptr);
    // Types the password once the tool waits for it (at most after 3 s).
    std::thread typist([&] {
        // Waits until the tool has switched the echo off, looking 300 times with 10 ms between.
        // Text typed earlier would be echoed by the terminal itself and fail the test although the
        // tool was not at fault.
        for (int i = 0; i < 300; ++i) {
            termios settings{};
            if (tcgetattr(slave, &settings) == 0 && !(settings.c_lflag & ECHO))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const QByteArray typed = "nuova-password\n";
        // Runs in a second thread because runCommand waits for this line in the first one; written
        // after the call it would come too late.
        EXPECT_EQ(::write(master, typed.constData(), size_t(typed.size())), typed.size());
    });
    QString output, errors;
    {
        QTextStream in(terminal), out(&output), err(&errors);
        EXPECT_EQ(
            run(admin::runCommand({QStringLiteral("apply-code"), dbPath(), code}, in, out, err)), 0)
            << errors.toStdString();
    }
    // Joined before the terminal is read and closed, since the thread uses both descriptors.
    typist.join();

    // What the terminal showed.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray shown(4096, '\0');
    // With nothing shown the non-blocking read returns -1. The length is then taken as 0, which
    // leaves an empty text for the check.
    const auto n = ::read(master, shown.data(), size_t(shown.size()));
    shown.truncate(std::max<qsizetype>(0, n));
    EXPECT_FALSE(shown.contains("nuova-password")) << shown.toStdString();
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    // The echo has to be on again, or the person's shell would go on without showing what is
    // typed.
    EXPECT_TRUE(after.c_lflag & ECHO) << "the terminal is put back as it was";
    // Closes the slave descriptor too, because fdopen handed it to this stream; a separate close
    // would be a second one.
    fclose(terminal);
    ::close(master);
    EXPECT_EQ(
        signIn(dbPath(), QStringLiteral("anna@example.com"), QStringLiteral("nuova-password")), "");
}

// The same reset from the command line, with the password read from plain text and not from a
// terminal: `outbox` shows the code, `apply-code` uses it, and a second use is refused.
TEST_F(AdminToolTest, CommandLineListsTheOutboxAndAppliesACode) {
    {
        auto service = auth(dbPath());
        ASSERT_TRUE(run(service->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                                QStringLiteral("vecchia-password")))
                        .ok());
        ASSERT_TRUE(run(service->sendPasswordResetEmail(QStringLiteral("anna@example.com"))).ok());
    }
    QString input = QStringLiteral("nuova-password\n");
    QString output, errors;
    QTextStream in(&input), out(&output), err(&errors);

    EXPECT_EQ(run(admin::runCommand({QStringLiteral("outbox"), dbPath()}, in, out, err)), 0);
    const QStringList fields = output.trimmed().split(QLatin1Char('\t'));
    // One message makes one line with five fields separated by tabs. The code is taken from the
    // fourth, as an administrator would copy it.
    ASSERT_EQ(fields.size(), 5) << output.toStdString();
    EXPECT_EQ(fields[1], QStringLiteral("PASSWORD_RESET"));
    EXPECT_EQ(fields[2], QStringLiteral("anna@example.com"));
    EXPECT_EQ(fields[4], QStringLiteral("da usare"));
    const QString code = fields[3];

    // The streams stay attached to these strings for the whole test, so a string is emptied before
    // a command whose text alone is to be checked.
    output.clear();
    EXPECT_EQ(run(admin::runCommand({QStringLiteral("apply-code"), dbPath(), code}, in, out, err)),
              0)
        << errors.toStdString();
    // The question goes to the error stream, which leaves the normal output free of it.
    EXPECT_TRUE(errors.contains(QStringLiteral("Nuova password per anna@example.com")));
    EXPECT_FALSE(output.contains(QStringLiteral("nuova-password")));
    EXPECT_EQ(
        signIn(dbPath(), QStringLiteral("anna@example.com"), QStringLiteral("nuova-password")), "");

    errors.clear();
    // The code was used up by the first run, so the same command now ends with 1. An unknown
    // command gives 2, which lets a script tell a wrong call from a failed one.
    EXPECT_EQ(run(admin::runCommand({QStringLiteral("apply-code"), dbPath(), code}, in, out, err)),
              1);
    EXPECT_TRUE(errors.contains(QStringLiteral("invalid-action-code")));
    EXPECT_EQ(run(admin::runCommand({QStringLiteral("sconosciuto")}, in, out, err)), 2);
}

// Starts from a database found whole, then damages it in three ways: one document that cannot be
// decoded, pages overwritten in the middle, and a file with nothing in it.
TEST_F(AdminToolTest, CheckFindsDamageAndExportNamesWhatItSkipped) {
    QJsonArray documents;
    // 2000 documents with 60 characters of text each make the file long enough to have pages in
    // the middle that hold data.
    for (int i = 0; i < 2000; ++i)
        documents.append(doc(QStringLiteral("voci/v%1").arg(i),
                             {{QStringLiteral("n"), i}, {QStringLiteral("s"), QString(60, 'x')}}));
    ASSERT_TRUE(run(admin::importData(dbPath(), file(documents, {}), passwords({}), kCost)).ok());
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    EXPECT_EQ(run(admin::runCommand({QStringLiteral("check"), dbPath()}, in, out, err)), 0)
        << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Database integro")));

    // One stored document that cannot be read: the export names it and fails.
    {
        // Goes through SQLite directly to put two bytes in place of a stored document, since the
        // database's own interface writes well-formed values. The file stays valid for SQLite; it
        // is one document that can no longer be read.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE docs SET data = x'FF01' WHERE id = 'v7'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const QString exported = dir.filePath(QStringLiteral("esportati.json"));
    errors.clear();
    EXPECT_EQ(
        run(admin::runCommand(
            {QStringLiteral("export"), dbPath(), exported, QStringLiteral("voci")}, in, out, err)),
        1);
    // The export fails with 1 and names the document, so whoever runs it knows that the file is
    // incomplete and what is missing from it.
    EXPECT_TRUE(errors.contains(QStringLiteral("voci/v7"))) << errors.toStdString();

    // Pages in the middle overwritten; an emptied file.
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        // Overwrites three pages of 4096 bytes from the middle. In a file of 100 pages these are
        // 50, 51 and 52; the first page, with the SQLite header, stays as it was, so the damage
        // cannot be told from the start of the file.
        for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
            f.seek(page * 4096);
            f.write(QByteArray(4096, char(0x5A)));
        }
    }
    for (const QString &target : {dbPath(), dbPath(QStringLiteral("vuoto.sqlite"))}) {
        SCOPED_TRACE(target.toStdString());
        // The second target does not exist yet and is made here with no content. SQLite itself
        // takes an empty file for a new database, so `check` has to treat this case on purpose.
        if (!QFileInfo::exists(target)) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        errors.clear();
        EXPECT_EQ(run(admin::runCommand({QStringLiteral("check"), target}, in, out, err)), 1);
        EXPECT_TRUE(errors.contains(QStringLiteral("Database danneggiato: ") + target))
            << errors.toStdString();
    }
}

} // namespace
