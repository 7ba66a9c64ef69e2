// What the admin tool says when things go wrong: an output that cannot be
// written, a database that is not there, an export aimed at the database
// itself, an export stopped halfway, a damaged value, a full disk during an
// import, and a cloud project id the service would refuse.
#include "platform/db/codec.h"
#include "platform/db/embedded.h"
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"
#include "tools/orvanto-admin/cloud_target.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace admin_failures_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::fileBytes;
using orv::test::run;
namespace admin = orv::admin;
namespace db = orv::db;

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void execute(const QString &database, const char *sql) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &raw), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(raw);
}

class AdminFailuresTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString database() const { return path(QStringLiteral("dati.sqlite")); }

    // `count` documents voci/v0000… of a few dozen bytes each, and no account.
    void makeDatabase(int count) {
        QJsonArray documents;
        for (int i = 0; i < count; ++i)
            documents.append(QJsonObject{
                {QStringLiteral("path"), QStringLiteral("voci/v%1").arg(i, 4, 10, QChar(u'0'))},
                {QStringLiteral("fields"),
                 QJsonObject{{QStringLiteral("n"), i}, {QStringLiteral("s"), QString(40, 'x')}}}});
        const QByteArray json =
            QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson();
        auto imported =
            run(admin::importData(database(), json, {}, orv::auth::PasswordHashCost::minimum()));
        ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
    }

    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The hidden files exports write before they replace their target.
    QStringList temporaries() const {
        return QDir(dir.path())
            .entryList({QStringLiteral(".orvanto-export.*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
};

// Standard output on a device that takes nothing, and on a file that cannot
// grow past a cap as on a filling disk: the command fails and says why.
TEST_F(AdminFailuresTest, AnExportToStandardOutputThatCannotBeWrittenFails) {
    makeDatabase(3000);
    const QString capped = path(QStringLiteral("pieno.json"));
    const struct {
        const char *name;
        QString output;
        rlim_t cap;
        int code;
    } rows[] = {
        {"/dev/full", QStringLiteral("/dev/full"), RLIM_INFINITY, 1},
        {"a filling disk", capped, 64 * 1024, 1},
        {"room enough", path(QStringLiteral("intero.json")), RLIM_INFINITY, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        QProcess tool;
        const rlim_t cap = r.cap;
        tool.setChildProcessModifier([cap] {
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        });
        tool.setStandardOutputFile(r.output);
        tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
                   {QStringLiteral("export"), database(), QStringLiteral("-")});
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), r.code) << errors.toStdString();
        if (r.code == 0) {
            const QJsonObject root = QJsonDocument::fromJson(fileBytes(r.output)).object();
            EXPECT_EQ(root.value(QStringLiteral("documents")).toArray().size(), 3000);
        } else {
            EXPECT_TRUE(errors.contains(
                QStringLiteral("Errore: impossibile scrivere l'esportazione sull'uscita standard")))
                << errors.toStdString();
        }
    }
}

// A mistyped or moved database makes nothing in its place and leaves the
// last backup as it was.
TEST_F(AdminFailuresTest, EveryCommandButImportRefusesADatabaseThatIsNotThere) {
    const QString backup = path(QStringLiteral("backup.json"));
    writeFile(backup, "{\"documents\": [], \"accounts\": []} il backup buono\n");
    const QString missing = path(QStringLiteral("spostato.db"));
    const QList<QStringList> commands = {
        {QStringLiteral("export"), missing, backup},
        {QStringLiteral("export"), missing, QStringLiteral("-")},
        {QStringLiteral("export"), missing, backup, QStringLiteral("voci")},
        {QStringLiteral("outbox"), missing},
        {QStringLiteral("check"), missing},
        {QStringLiteral("apply-code"), missing, QStringLiteral("codice")},
        {QStringLiteral("cart-companies"), missing},
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const AdminCommand c = adminCommand(arguments);
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.contains(missing + QStringLiteral(" non esiste"))) << c.err.toStdString();
        EXPECT_EQ(entries(), QStringList{QStringLiteral("backup.json")});
    }
    EXPECT_EQ(fileBytes(backup), "{\"documents\": [], \"accounts\": []} il backup buono\n");
}

TEST_F(AdminFailuresTest, AnExportIsNeverWrittenOverTheDatabaseAndWritesThroughALink) {
    makeDatabase(2);
    const QByteArray before = fileBytes(database());
    ASSERT_TRUE(QFile::link(database(), path(QStringLiteral("collegamento.db"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sotto")));
    const QStringList refused = {
        database(),
        path(QStringLiteral("dati.sqlite-wal")),
        path(QStringLiteral("dati.sqlite-shm")),
        path(QStringLiteral("dati.sqlite-journal")),
        path(QStringLiteral("dati.sqlite.import")),
        path(QStringLiteral("collegamento.db")),
        path(QStringLiteral("sotto/../dati.sqlite")),
    };
    for (const QString &output : refused) {
        SCOPED_TRACE(output.toStdString());
        const AdminCommand c = adminCommand({QStringLiteral("export"), database(), output});
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.contains(QStringLiteral("è il database stesso o un suo file")))
            << c.err.toStdString();
        EXPECT_EQ(fileBytes(database()), before);
    }
    // Through the link to the database as well.
    const AdminCommand viaLink = adminCommand(
        {QStringLiteral("export"), path(QStringLiteral("collegamento.db")), database()});
    EXPECT_EQ(viaLink.code, 1);
    EXPECT_EQ(fileBytes(database()), before);

    // A link to a backup elsewhere stays a link: the export lands in its target.
    const QString target = path(QStringLiteral("sotto/vero.json"));
    writeFile(target, "vecchio");
    const QString link = path(QStringLiteral("ultimo.json"));
    ASSERT_TRUE(QFile::link(target, link));
    const AdminCommand written = adminCommand({QStringLiteral("export"), database(), link});
    ASSERT_EQ(written.code, 0) << written.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(target))
                  .object()
                  .value(QStringLiteral("documents"))
                  .toArray()
                  .size(),
              2);
    EXPECT_TRUE(temporaries().isEmpty());
}

// The hidden temporary file holds password hashes: a signal removes it, and
// what a killed export left is removed by the next export to that target,
// but never the file of an export still running.
TEST_F(AdminFailuresTest, AnExportStoppedHalfwayLeavesNoTemporaryFileForLong) {
    makeDatabase(1);
    // Many copies of the one document, straight into the file: the export of
    // them lasts long enough to be stopped halfway.
    execute(database(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 150000) INSERT INTO docs(coll, id, data) SELECT d.coll, "
                        "'w' || n.i, d.data FROM n, docs d WHERE d.id = 'v0000'");
    const QString target = path(QStringLiteral("copia.json"));
    writeFile(target, "ieri");

    const auto startExport = [&](QProcess &tool) {
        // Whatever this test process ignores, the tool hears the signals.
        tool.setChildProcessModifier([] {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
        });
        tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
                   {QStringLiteral("export"), database(), target});
        QElapsedTimer waited;
        waited.start();
        while (temporaries().isEmpty() && waited.elapsed() < 30000 &&
               tool.state() != QProcess::NotRunning)
            QThread::msleep(1);
        return temporaries();
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess tool;
        ASSERT_EQ(startExport(tool).size(), 1);
        ::kill(pid_t(tool.processId()), signal);
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(temporaries(), QStringList());
        EXPECT_EQ(fileBytes(target), "ieri");
    }

    // Killed outright, it leaves its file behind ...
    QProcess killed;
    const QStringList left = startExport(killed);
    ASSERT_EQ(left.size(), 1);
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(60000));
    ASSERT_EQ(temporaries(), left);
    // ... which the next export into the same folder removes, while the file
    // of an export still running (it holds its lock) stays.
    const QString running = path(QStringLiteral(".orvanto-export.Ab12Cd"));
    writeFile(running, "{\"documents\": [");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QString small = path(QStringLiteral("piccolo.sqlite"));
    ASSERT_TRUE(QFile::copy(database(), small));
    execute(small, "DELETE FROM docs WHERE id <> 'v0000'");
    const AdminCommand next = adminCommand({QStringLiteral("export"), small, target});
    ASSERT_EQ(next.code, 0) << next.err.toStdString();
    EXPECT_EQ(temporaries(), QStringList{QStringLiteral(".orvanto-export.Ab12Cd")});
    ::close(held);
    ASSERT_EQ(adminCommand({QStringLiteral("export"), small, target}).code, 0);
    EXPECT_EQ(temporaries(), QStringList());
}

// One unreadable document in a collection of several pages: named once, and
// every page after a cursor starts there instead of reading the collection
// from its first document again.
TEST_F(AdminFailuresTest, AnUnreadableValueIsFoundByCheckAndNamedOnceByTheExport) {
    makeDatabase(3500);
    execute(database(), "UPDATE docs SET data = x'FF01' WHERE id = 'v0001'");

    const quint64 decodedBefore = db::codec::decodedDocuments();
    QStringList skipped;
    auto exported = run(admin::exportData(database(), {QStringLiteral("voci")}, &skipped));
    ASSERT_TRUE(exported.ok()) << exported.error().message.toStdString();
    EXPECT_EQ(skipped.size(), 1) << skipped.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(skipped.value(0).startsWith(QStringLiteral("voci/v0001")));
    EXPECT_LE(db::codec::decodedDocuments() - decodedBefore, 3600u)
        << "each document is read about once";

    const AdminCommand verdict = adminCommand({QStringLiteral("check"), database()});
    EXPECT_EQ(verdict.code, 1);
    EXPECT_TRUE(verdict.err.contains(QStringLiteral("Database danneggiato: ") + database()))
        << verdict.err.toStdString();
    EXPECT_TRUE(verdict.err.contains(QStringLiteral("1 documenti illeggibili: voci/v0001 (")))
        << verdict.err.toStdString();
    EXPECT_FALSE(verdict.out.contains(QStringLiteral("integro")));
}

// The staging copy fills the disk halfway through the batches: the user's
// file was never touched, and one line says so.
TEST_F(AdminFailuresTest, AnImportThatFillsTheDiskSaysOnceThatNothingChanged) {
    makeDatabase(10);
    const QByteArray before = fileBytes(database());
    QJsonArray documents;
    for (int i = 0; i < 3000; ++i)
        documents.append(QJsonObject{
            {QStringLiteral("path"), QStringLiteral("nuove/n%1").arg(i)},
            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("s"), QString(400, 'y')}}}});
    const QString source = path(QStringLiteral("nuove.json"));
    writeFile(source,
              QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson());

    QProcess tool;
    const rlim_t cap = rlim_t(QFileInfo(database()).size()) + 600 * 1024;
    tool.setChildProcessModifier([cap] {
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
               {QStringLiteral("import"), database(), source});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("undo"))) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("Errore: ")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("nulla è stato importato: ") + database() +
                                QStringLiteral(" è com'era")))
        << errors.toStdString();
    EXPECT_EQ(fileBytes(database()), before);
}

TEST(AdminCloudTarget, AProjectIdTheServiceWouldRefuseIsNamedBeforeConnecting) {
    qputenv("ORVANTO_ACCESS_TOKEN", "token");
    for (const char *project : {"Progetto", "ab", "1progetto", "progetto-", "pro_getto",
                                "un-progetto-dal-nome-troppo-lungo"}) {
        SCOPED_TRACE(project);
        const auto opened = admin::openCloudTarget(
            QStringLiteral("firestore://firestore.example.invalid:443/%1").arg(project));
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code, QStringLiteral("invalid-argument"));
        EXPECT_TRUE(opened.error().message.contains(
            QStringLiteral("progetto \"%1\" non valido").arg(QLatin1String(project))));
    }
    qunsetenv("ORVANTO_ACCESS_TOKEN");
}

} // namespace admin_failures_test
