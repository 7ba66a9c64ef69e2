// The admin tool gives a cloud database its first data and reads it back.
#include "cloud_emulator_fixture.h"
#include "tools/orvanto-admin/admin.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>

namespace orv::db::test {
namespace {

// Runs the tool's command line; gives its exit code, output and errors.
struct Command {
    // No test expects -1: the cases here check for 0 on success and 1 on refusal, so a code that
    // was never set cannot pass for either.
    int code = -1;
    QString out;
    QString err;
};

Command admin(const QStringList &arguments) {
    QString input, output, errors;
    // The streams work directly on the strings, which are declared first so that they outlive
    // them. Input is empty, so a command that reads it meets the end at once.
    QTextStream in(&input), out(&output), err(&errors);
    Command c;
    // run waits for the command to finish, so the arguments and streams it holds by reference stay
    // alive throughout, and both output strings are complete when they are copied below.
    c.code = run(orv::admin::runCommand(arguments, in, out, err));
    c.out = output;
    c.err = errors;
    return c;
}

// Tagged objects such as $timestamp and $double carry the kinds that plain JSON cannot tell apart:
// {"$double": 2} must come back as a double, while employeeNumber 7 is an integer. The documents
// stand in the order in which the export below names their collections, because the comparison is
// sensitive to array order.
const char *const kFirstData = R"({"documents": [
  {"path": "companies/acme", "fields": {"name": "Acme", "since": {"$timestamp": "2020-01-02T03:04:05.123456000Z"},
   "logo": {"$bytes": "AAEC"}, "where": {"$geopoint": [45.46, 9.19]}, "rate": {"$double": 2},
   "tags": ["a", 1, null, true], "address": {"city": "Milano", "zip": "20100"}}},
  {"path": "companies/acme/units/u1", "fields": {"owner": {"$reference": "users/anna"}}},
  {"path": "users/anna", "fields": {"employeeNumber": 7, "empty": {}}}
], "accounts": []})";

TEST_F(CloudEmulatorTest, AdminToolImportsFirstDataAndExportsItUnchanged) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        // The inner block ends the life of the QFile, which flushes and closes it before the tool
        // opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFirstData);
    }
    // The address names the same project as the fixture's db, so read() sees what the tool wrote.
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());

    const Command imported = admin({QStringLiteral("import"), target, file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Importati 3 documenti")));
    // This reads through the fixture's own connection and not through the tool, so an import and
    // an export that share a mistake cannot hide it for this field.
    EXPECT_EQ(read(QStringLiteral("users/anna")).data().value("employeeNumber"), Value(7));

    // With "-" as the file, the JSON arrives in the command's output. The subcollection is named
    // by its full path, between the two top-level collections, to match the order of kFirstData.
    const Command exported =
        admin({QStringLiteral("export"), target, QStringLiteral("-"), QStringLiteral("companies"),
               QStringLiteral("companies/acme/units"), QStringLiteral("users")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    // Both texts are parsed and printed again in compact form. QJsonObject sorts its keys, so
    // spacing and key order do not count, but array order, values and the empty "accounts" list
    // do.
    EXPECT_EQ(
        QJsonDocument::fromJson(exported.out.toUtf8()).toJson(QJsonDocument::Compact).toStdString(),
        QJsonDocument::fromJson(QByteArray(kFirstData))
            .toJson(QJsonDocument::Compact)
            .toStdString());
}

TEST_F(CloudEmulatorTest, AdminToolRefusesAccountsAndLocalOnlyCommandsOnTheCloud) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("accounts.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The document is valid on its own and only the account is refused. If the tool wrote
        // documents before it looked at the accounts, users/x would exist afterwards.
        f.write(R"({"documents": [{"path": "users/x", "fields": {}}],
                    "accounts": [{"email": "x@example.com"}]})");
    }
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    const Command withAccounts = admin({QStringLiteral("import"), target, file});
    EXPECT_EQ(withAccounts.code, 1);
    EXPECT_FALSE(read(QStringLiteral("users/x")).exists()) << "nothing written";

    EXPECT_EQ(admin({QStringLiteral("outbox"), target}).code, 1);
    // The address is tried here as a file path, because a command that took it for a local
    // database would create a file under that name.
    EXPECT_FALSE(QFile::exists(target)) << "no local file made from the address";
    // The address lacks both port and project. The error must show the expected form, so the test
    // looks for that form and not just for the exit code.
    const Command badTarget = admin({QStringLiteral("export"), QStringLiteral("firestore://nohost"),
                                     QStringLiteral("-"), QStringLiteral("users")});
    EXPECT_EQ(badTarget.code, 1);
    EXPECT_TRUE(badTarget.err.contains(QStringLiteral("firestore://HOST:PORTA/PROGETTO")));
}

// Writes documents voci/v00000, voci/v00001 and so on, with n equal to the number in the id, and
// returns the file's path inside dir. The zero padding makes id order equal to number order, which
// the callers rely on; five digits hold up to 100,000 documents. The name is fixed, so a second
// call with the same dir replaces the first file.
QString writeSource(const QTemporaryDir &dir, int documents, int textBytes, int idDigits = 5) {
    QJsonArray list;
    for (int i = 0; i < documents; ++i)
        list.append(QJsonObject{
            {QStringLiteral("path"),
             QStringLiteral("voci/v%1").arg(i, idDigits, 10, QLatin1Char('0'))},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("n"), i},
                         {QStringLiteral("t"), QString(textBytes, QLatin1Char('x'))}}}});
    const QString file = dir.filePath(QStringLiteral("voci.json"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("documents"), list}}).toJson());
    return file;
}

// Batches are cut by size as well: 1,200 documents of 10 kB (within the import's 16 MiB) are more
// than one request may carry. The export reads them back page by page.
TEST_F(CloudEmulatorTest, AdminToolImportsLargeDocumentsInBatchesUnderTheRequestLimit) {
    QTemporaryDir dir;
    const QString file = writeSource(dir, 1200, 10'000);
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    const Command imported = admin({QStringLiteral("import"), target, file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("voci")))).value(), 1200);
    // A one-shot query reads them in pages, in order, each document once.
    const auto all = run(db->get(Database::collection(QStringLiteral("voci")).query()));
    ASSERT_TRUE(all.ok()) << all.error().message.toStdString();
    ASSERT_EQ(all->docs.size(), 1200);
    // The padding matches writeSource's default of five digits. With the size already checked, id
    // i at position i rules out gaps, repeats and wrong order between pages.
    for (qsizetype i = 0; i < all->docs.size(); ++i)
        ASSERT_EQ(all->docs[i].id(), QStringLiteral("v%1").arg(i, 5, 10, QLatin1Char('0')));
    const auto some = run(db->get(Database::collection(QStringLiteral("voci"))
                                      .query()
                                      .orderBy(QStringLiteral("n"), Direction::Descending)
                                      .limit(1100)));
    ASSERT_TRUE(some.ok()) << some.error().message.toStdString();
    ASSERT_EQ(some->docs.size(), 1100);
    // Descending order starts at n = 1199, so the 1,100th document is 1199 - 1099 = 100. A limit
    // applied to each page instead of the whole result would end elsewhere.
    EXPECT_EQ(some->docs.last().id(), QStringLiteral("v00100"));
    const Command exported =
        admin({QStringLiteral("export"), target, QStringLiteral("-"), QStringLiteral("voci")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(exported.out.toUtf8())
                  .object()
                  .value(QStringLiteral("documents"))
                  .toArray()
                  .size(),
              1200);
}

// A failed cloud import says how far it got; the same file again completes it.
TEST_F(CloudEmulatorTest, AFailedCloudImportSaysHowFarItGotAndARerunCompletesIt) {
    QTemporaryDir dir;
    const QString file = writeSource(dir, 1200, 10);
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    // SIGSTOP freezes the emulator without closing its sockets, so the tool gets no answer instead
    // of a refused connection.
    ASSERT_EQ(::kill(pid_t(emulator->pid()), SIGSTOP), 0);
    // No assertion may stand between the stop and the SIGCONT below: an early return would leave
    // the shared emulator frozen for the tests that follow.
    const Command failed = admin({QStringLiteral("import"), target, file});
    ::kill(pid_t(emulator->pid()), SIGCONT);
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("scritti 0 documenti su 1200")))
        << failed.err.toStdString();
    // The 1,200 documents are cut into batches of at most 500, so the first one covers 1 to 500.
    // The message must name that batch as well as the total written.
    EXPECT_TRUE(failed.err.contains(QStringLiteral("lotto 1 (documenti da 1 a 500)")))
        << failed.err.toStdString();

    // The file names the same paths again, so a batch that the emulator still applied after
    // SIGCONT is overwritten and not doubled. The count is 1,200 in either case.
    const Command again = admin({QStringLiteral("import"), target, file});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("voci")))).value(), 1200);
}

// Large: run by hand with ORVANTO_LARGE_TESTS=1 (ORVANTO_LARGE_DOCS sets the
// size, 300,000 by default). The tool imports the collection and exports it
// back whole: page by page, each document once, in order.
TEST_F(CloudEmulatorTest, LargeExportReadsEveryDocumentPageByPage) {
    // An unset variable reads as 0, so the test is skipped by default.
    if (qEnvironmentVariableIntValue("ORVANTO_LARGE_TESTS") != 1)
        GTEST_SKIP() << "large test: ORVANTO_LARGE_TESTS=1 runs it";
    const int docs = qEnvironmentVariableIsSet("ORVANTO_LARGE_DOCS")
                         ? qEnvironmentVariableIntValue("ORVANTO_LARGE_DOCS")
                         : 300'000;
    QTemporaryDir dir;
    // Six digits are needed here: with five, v100000 would sort before v20000 and the order check
    // at the end would fail.
    const QString file = writeSource(dir, docs, 40, 6);
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    QElapsedTimer clock;
    clock.start();
    const Command imported = admin({QStringLiteral("import"), target, file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // restart() returns the import's time and sets the clock to zero, so elapsed() further down
    // covers the export alone.
    std::printf("%d documents: import %lld ms\n", docs, static_cast<long long>(clock.restart()));
    std::fflush(stdout);

    const QString exportedFile = dir.filePath(QStringLiteral("esportati.json"));
    const Command exported =
        admin({QStringLiteral("export"), target, exportedFile, QStringLiteral("voci")});
    std::printf("%d documents: export %lld ms\n", docs, static_cast<long long>(clock.elapsed()));
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();

    QFile f(exportedFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Text that does not parse gives an empty array here, which the size check below then reports.
    const QJsonArray list =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("documents")).toArray();
    ASSERT_EQ(list.size(), docs);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject d = list.at(i).toObject();
        // Position, path and n must all agree on the same number, so a document that is missing,
        // repeated or out of place shows up at the first index it disturbs.
        ASSERT_EQ(d.value(QStringLiteral("path")).toString(),
                  QStringLiteral("voci/v%1").arg(i, 6, 10, QLatin1Char('0')));
        ASSERT_EQ(d.value(QStringLiteral("fields")).toObject().value(QStringLiteral("n")).toInt(),
                  i);
    }
}

} // namespace
} // namespace orv::db::test
