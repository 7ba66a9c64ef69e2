// The files the admin tool writes and checks: an export replacing an older
// one, every collection exported, a check of a file it cannot write, and the
// password prompts of an import fed by a pipe.
#include "platform/db/embedded.h"
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"
#include "tools/orvanto-admin/check_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace admin_files_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::fileBytes;
using orv::test::run;
namespace admin = orv::admin;
namespace db = orv::db;

class AdminFilesTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Imports the documents (path and fields) with one account that has a password.
    void importDocuments(const QString &database, const QJsonArray &documents) {
        const QByteArray json =
            QJsonDocument(
                QJsonObject{{QStringLiteral("documents"), documents},
                            {QStringLiteral("accounts"),
                             QJsonArray{QJsonObject{
                                 {QStringLiteral("email"), QStringLiteral("anna@example.com")}}}}})
                .toJson();
        auto imported = run(admin::importData(
            database, json,
            [](const QString &) { return std::optional<QString>(QStringLiteral("password-anna")); },
            orv::auth::PasswordHashCost::minimum()));
        ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
    }

    static QJsonObject document(const QString &docPath, const QJsonObject &fields) {
        return QJsonObject{{QStringLiteral("path"), docPath}, {QStringLiteral("fields"), fields}};
    }

    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

// The tool itself, with a cap on the size of the files it writes: past it a
// write fails as on a full disk (EFBIG instead of ENOSPC), also for root.
TEST_F(AdminFilesTest, AnExportThatCannotBeWrittenWholeLeavesTheOldFileAndNoTemporaryFile) {
    // Texts of control characters: stored as one byte each, six in the JSON
    // text, so the export outgrows the cap while the database stays under it.
    QJsonArray documents;
    for (int i = 0; i < 4; ++i)
        documents.append(document(QStringLiteral("voci/v%1").arg(i),
                                  {{QStringLiteral("t"), QString(100'000, QChar(1))}}));
    importDocuments(path(QStringLiteral("dati.sqlite")), documents);
    const QString old = path(QStringLiteral("copia.json"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"documents\": [], \"accounts\": []} la copia di ieri\n");
    }
    const QByteArray before = fileBytes(old);
    const QStringList filesBefore = entries();

    constexpr rlim_t kCap = 1024 * 1024;
    QProcess tool;
    tool.setChildProcessModifier([] {
        const rlimit cap{kCap, kCap};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        // The write then fails instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
    });
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
               {QStringLiteral("export"), path(QStringLiteral("dati.sqlite")), old});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("impossibile scrivere ") + old))
        << errors.toStdString();
    EXPECT_EQ(fileBytes(old), before) << "the old file is kept byte for byte";
    EXPECT_EQ(entries(), filesBefore) << "no temporary file is left";

    // Without the cap the same export replaces it, for its owner only.
    const AdminCommand done =
        adminCommand({QStringLiteral("export"), path(QStringLiteral("dati.sqlite")), old});
    ASSERT_EQ(done.code, 0) << done.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(fileBytes(old)).object();
    EXPECT_EQ(root.value(QStringLiteral("documents")).toArray().size(), 4);
    EXPECT_EQ(QFile::permissions(old) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(entries(), filesBefore);
}

TEST_F(AdminFilesTest, AnExportOntoAFolderFailsAndLeavesNothingBehind) {
    importDocuments(path(QStringLiteral("dati.sqlite")), {});
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cartella")));
    const QStringList filesBefore = entries();
    const AdminCommand c =
        adminCommand({QStringLiteral("export"), path(QStringLiteral("dati.sqlite")),
                      path(QStringLiteral("cartella"))});
    EXPECT_EQ(c.code, 1);
    EXPECT_TRUE(c.err.contains(QStringLiteral("è una cartella"))) << c.err.toStdString();
    EXPECT_EQ(entries(), filesBefore);
}

TEST_F(AdminFilesTest, AnExportWithoutCollectionsTakesEveryCollectionOfTheFile) {
    importDocuments(path(QStringLiteral("dati.sqlite")),
                    {document(QStringLiteral("aziende/acme"), {{QStringLiteral("n"), 1}}),
                     document(QStringLiteral("aziende/acme/sedi/roma"), {{QStringLiteral("n"), 2}}),
                     document(QStringLiteral("altro/x"), {{QStringLiteral("n"), 3}})});
    const QString exported = path(QStringLiteral("tutto.json"));
    const AdminCommand c =
        adminCommand({QStringLiteral("export"), path(QStringLiteral("dati.sqlite")), exported});
    ASSERT_EQ(c.code, 0) << c.err.toStdString();

    // Read back into a new file, it holds the same documents and the account.
    auto copy = run(admin::importData(path(QStringLiteral("copia.sqlite")), fileBytes(exported), {},
                                      orv::auth::PasswordHashCost::minimum()));
    ASSERT_TRUE(copy.ok()) << copy.error().message.toStdString();
    EXPECT_EQ(copy->documents, 3);
    EXPECT_EQ(copy->accounts, 1);
    auto database = db::openEmbeddedDatabase(path(QStringLiteral("copia.sqlite")));
    auto roma =
        run(database.value()->get(db::DocumentReference(QStringLiteral("aziende/acme/sedi/roma"))));
    ASSERT_TRUE(roma.ok());
    EXPECT_EQ(roma->data(), (db::Map{{QStringLiteral("n"), db::Value(2)}}));

    // Said in the usage; the cloud database, which does not list its
    // collections, is refused with the usage at once.
    const AdminCommand usage = adminCommand({});
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(
        usage.err.contains(QStringLiteral("senza collezioni, tutte quelle del database locale")))
        << usage.err.toStdString();
    const AdminCommand cloud = adminCommand(
        {QStringLiteral("export"), QStringLiteral("firestore://127.0.0.1:1/demo-p"), exported});
    EXPECT_EQ(cloud.code, 2);
    EXPECT_TRUE(cloud.err.contains(QStringLiteral("indicare le collezioni")))
        << cloud.err.toStdString();
    EXPECT_TRUE(cloud.err.contains(QStringLiteral("Uso:")));
}

// As root, rights do not stop a write: what cannot be written is told by the probe.
TEST_F(AdminFilesTest, ACheckOfAFileItCannotWriteSaysSoAndChecksWhatItReads) {
    QJsonArray documents;
    for (int i = 0; i < 500; ++i)
        documents.append(document(QStringLiteral("voci/v%1").arg(i),
                                  {{QStringLiteral("s"), QString(60, QLatin1Char('x'))}}));
    const QString database = path(QStringLiteral("dati.sqlite"));
    importDocuments(database, documents);
    const QString why =
        QStringLiteral("non si può scrivere nella cartella %1 (file system in sola lettura)")
            .arg(dir.path());
    const admin::WriteProbe readOnly = [&](const QString &) { return why; };

    QString output, errors;
    QTextStream out(&output), err(&errors);
    EXPECT_EQ(admin::runCheck(database, out, err, readOnly), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Database integro: ") + database));
    EXPECT_TRUE(errors.contains(QStringLiteral("Attenzione: ") + why)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("danneggiato")));

    // Read-only, damage is still found.
    {
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
            f.seek(page * 4096);
            f.write(QByteArray(4096, char(0x5A)));
        }
    }
    output.clear();
    errors.clear();
    EXPECT_EQ(admin::runCheck(database, out, err, readOnly), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Attenzione: ") + why));
    EXPECT_TRUE(errors.contains(QStringLiteral("Database danneggiato: ") + database))
        << errors.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("integro")));
}

TEST_F(AdminFilesTest, PasswordPromptsFromAPipeStandEachOnItsOwnLine) {
    const QString source = path(QStringLiteral("persone.json"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"accounts": [{"email": "anna@example.com"}, {"email": "bea@example.com"}]})");
    }
    const AdminCommand c =
        adminCommand({QStringLiteral("import"), path(QStringLiteral("dati.sqlite")), source},
                     QStringLiteral("password-anna\npassword-bea\n"));
    ASSERT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_EQ(c.err, QStringLiteral("Password per anna@example.com: \n"
                                    "Password per bea@example.com: \n"));
}

} // namespace admin_files_test
