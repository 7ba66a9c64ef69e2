// Whose SQLite file a database is: the program's when each of the program's
// tables it holds has the columns the program reads, whatever their names
// promise; someone else's file is refused by every command and left byte for
// byte, and a file of an older version of the program is still taken.
#include "platform/auth/account_store.h"
#include "platform/core/clock.h"
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace admin_foreign_files_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::fileBytes;
using orv::test::run;
namespace admin = orv::admin;

void execute(const QString &database, const char *sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << "\n"
        << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The test's folder as the working folder, for names that are not paths
// ("file:dati.sqlite"); the one before it back at the end.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString &folder)
        : m_before(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    QString m_before;
};

class AdminForeignFilesTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The commands, each on the database at `database`.
    QList<QStringList> everyCommand(const QString &database, const QString &code) {
        writeFile(path("nuovo.json"), R"({"documents":[{"path":"voci/nuovo","fields":{}}]})");
        return {{"check", database},          {"export", database, path("copia.json")},
                {"outbox", database},         {"import", database, path("nuovo.json")},
                {"cart-companies", database}, {"apply-code", database, code}};
    }

    QTemporaryDir dir;
};

// A file with the program's table names and other columns, or without the
// program's tables, is refused before anything is written into it: its
// bytes stay, and no file is made beside it.
TEST_F(AdminForeignFilesTest, AFileWithOtherColumnsIsRefusedByEveryCommandAndLeftAsItWas) {
    const char *accounts = "CREATE TABLE auth_accounts(uid, email, password_hash, display_name, "
                           "photo_url, phone_number, email_verified, disabled, created_at, "
                           "last_sign_in_at, locked_until);";
    const struct {
        const char *name;
        QByteArray schema;
        const char *why;
    } cases[] = {
        {"documents of other columns",
         "CREATE TABLE docs(a, b); CREATE TABLE collections(c); INSERT INTO docs VALUES (1, 2);",
         "la tabella collections non ha le colonne id, path"},
        {"accounts of other columns", "CREATE TABLE auth_accounts(name, secret);",
         "la tabella auth_accounts non ha le colonne uid, email, password_hash, display_name"},
        {"documents without the row id the program keys them by",
         "CREATE TABLE docs(coll, id, data); CREATE TABLE collections(id, path);",
         "la tabella docs non ha la colonna rid"},
        {"accounts with an outbox of other columns",
         QByteArray(accounts) +
             "CREATE TABLE auth_outbox(code, kind, uid, recipient, new_email, created_at);",
         "la tabella auth_outbox non ha la colonna applied_at"},
        {"documents of the program's and an index table of other columns",
         "CREATE TABLE docs(rid INTEGER PRIMARY KEY, coll, id, data); "
         "CREATE TABLE collections(id, path); CREATE TABLE ix(chiave, valore);",
         "la tabella ix non ha le colonne k, rid"},
        {"names in capitals, as SQLite takes them",
         "CREATE TABLE DOCS(a, b); CREATE TABLE Collections(id, path);",
         "la tabella docs non ha le colonne rid, coll, id, data"},
        {"accounts and a virtual table of documents",
         QByteArray(accounts) + "CREATE TABLE collections(id, path); "
                                "CREATE VIRTUAL TABLE docs USING fts5(rid, coll, id, data);",
         "docs non è una tabella"},
        {"a table of someone else's only", "CREATE TABLE t(x); INSERT INTO t VALUES (1);",
         "non ha né documenti né account"},
    };
    // Also under a name SQLite would take for an address of another file
    // or of none: the file of that name is the one read.
    const WorkingFolder here(dir.path());
    const QStringList names = {QStringLiteral("file:altro.sqlite"),
                               QStringLiteral("file:altro.sqlite?mode=memory"),
                               path("altro.sqlite")};
    for (const auto &c : cases)
        for (const QString &database : names) {
            for (const QString &name : names)
                QFile::remove(name);
            execute(QDir(dir.path()).absoluteFilePath(database), c.schema.constData());
            const QByteArray bytes = fileBytes(database);
            for (const QStringList &arguments : everyCommand(database, "CODICE")) {
                SCOPED_TRACE(std::string(c.name) + ": " + database.toStdString() + ": " +
                             arguments.first().toStdString());
                const QStringList before = entries();
                const AdminCommand run =
                    adminCommand(arguments, QStringLiteral("password-nuova\n"));
                EXPECT_EQ(run.code, 1);
                EXPECT_TRUE(run.err.startsWith(QStringLiteral("Errore: %1 non è un database del "
                                                              "programma: %2")
                                                   .arg(database, QString::fromUtf8(c.why))))
                    << run.err.toStdString();
                EXPECT_EQ(run.out, QString());
                EXPECT_EQ(fileBytes(database), bytes);
                EXPECT_EQ(entries(), before);
            }
        }
}

// A file of the program is taken by every command, and each reads and
// writes that file and no other: one made before the documents' change log,
// the composite indexes and the voiding of codes (no changed_docs, no
// composites, an outbox without cancelled_at); one whose tables and columns
// are named in capitals, which SQLite takes for the same; one whose name
// starts as an SQLite address does.
TEST_F(AdminForeignFilesTest, AFileOfTheProgramIsTakenByEveryCommand) {
    const QString made = path("fatto.sqlite");
    auto imported = run(admin::importData(
        made,
        R"({"documents": [{"path": "voci/a", "fields": {"n": 1}}],
            "accounts": [{"uid": "u1", "email": "anna@example.com"}]})",
        [](const QString &) { return std::optional<QString>(QStringLiteral("password-anna")); },
        orv::auth::PasswordHashCost::minimum()));
    ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
    QString code;
    {
        auto store = orv::auth::AccountStore::open(made);
        ASSERT_TRUE(store.ok());
        auto entry =
            store.value()->addToOutbox(orv::auth::ActionKind::VerifyEmail, QStringLiteral("u1"),
                                       QStringLiteral("anna@example.com"), QString(),
                                       orv::core::clock().now().toMSecsSinceEpoch());
        ASSERT_TRUE(entry.ok());
        code = entry->code;
    }
    const struct {
        const char *name;
        QString database;
        const char *changed;
    } variants[] = {
        {"an older version", QStringLiteral("vecchio.sqlite"),
         "DROP TABLE changed_docs; DROP TABLE composites; DELETE FROM meta WHERE k = "
         "'composites'; ALTER TABLE auth_outbox DROP COLUMN cancelled_at"},
        {"names in capitals", QStringLiteral("maiuscole.sqlite"),
         "ALTER TABLE docs RENAME TO d; ALTER TABLE d RENAME TO DOCS; "
         "ALTER TABLE collections RENAME TO c; ALTER TABLE c RENAME TO COLLECTIONS; "
         "ALTER TABLE DOCS RENAME COLUMN data TO DATA; "
         "ALTER TABLE auth_accounts RENAME TO a; ALTER TABLE a RENAME TO Auth_Accounts"},
        {"a name starting with file:", QStringLiteral("file:dati.sqlite"), nullptr},
        {"a name starting with file: and options", QStringLiteral("file:dati.sqlite?mode=memory"),
         nullptr},
    };
    const QStringList said = {"Database integro",
                              "",
                              "VERIFY_EMAIL\tanna@example.com",
                              "Importati 1 documenti e 0 account",
                              "Azienda data a 0 carrelli e righe d'ordine",
                              "Codice applicato: VERIFY_EMAIL per anna@example.com"};
    const WorkingFolder here(dir.path());
    for (const auto &v : variants) {
        const QString database = v.database;
        const QList<QStringList> commands = everyCommand(database, code);
        for (qsizetype i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(std::string(v.name) + ": " + commands[i].first().toStdString());
            QFile::remove(database);
            QFile::remove(path("copia.json"));
            ASSERT_TRUE(QFile::copy(made, database));
            if (v.changed)
                execute(database, v.changed);
            QStringList before = entries();
            const AdminCommand c = adminCommand(commands[i]);
            EXPECT_EQ(c.code, 0) << c.err.toStdString();
            EXPECT_TRUE(c.out.contains(said[i])) << c.out.toStdString();
            // Nothing made beside it, but the export's file.
            if (commands[i].first() == QLatin1String("export"))
                before << QStringLiteral("copia.json");
            QStringList after = entries();
            before.sort();
            after.sort();
            EXPECT_EQ(after, before);
            if (commands[i].first() == QLatin1String("export")) {
                EXPECT_TRUE(fileBytes(path("copia.json")).contains(R"("path":"voci/a")"));
            }
            if (commands[i].first() == QLatin1String("import")) {
                // The imported document beside the older one.
                const AdminCommand exported = adminCommand({"export", database, "-"});
                EXPECT_TRUE(exported.out.contains(R"("path":"voci/a")"))
                    << exported.out.toStdString();
                EXPECT_TRUE(exported.out.contains(R"("path":"voci/nuovo")"));
            }
            if (commands[i].first() == QLatin1String("apply-code")) {
                const AdminCommand outbox = adminCommand({"outbox", database});
                EXPECT_TRUE(outbox.out.contains(QStringLiteral("\tusato")))
                    << outbox.out.toStdString();
            }
        }
        QFile::remove(database);
    }
}

} // namespace admin_foreign_files_test
