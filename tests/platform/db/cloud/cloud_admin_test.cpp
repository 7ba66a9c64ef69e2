// The admin tool gives a cloud database its first data and reads it back.
#include "cloud_emulator_fixture.h"
#include "tools/orvanto-admin/admin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orv::db::test {
namespace {

// Runs the tool's command line; gives its exit code, output and errors.
struct Command {
    int code = -1;
    QString out;
    QString err;
};

Command admin(const QStringList &arguments) {
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    Command c;
    c.code = run(orv::admin::runCommand(arguments, in, out, err));
    c.out = output;
    c.err = errors;
    return c;
}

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
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFirstData);
    }
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());

    const Command imported = admin({QStringLiteral("import"), target, file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Importati 3 documenti")));
    EXPECT_EQ(read(QStringLiteral("users/anna")).data().value("employeeNumber"), Value(7));

    const Command exported =
        admin({QStringLiteral("export"), target, QStringLiteral("-"), QStringLiteral("companies"),
               QStringLiteral("companies/acme/units"), QStringLiteral("users")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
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
        f.write(R"({"documents": [{"path": "users/x", "fields": {}}],
                    "accounts": [{"email": "x@example.com"}]})");
    }
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    const Command withAccounts = admin({QStringLiteral("import"), target, file});
    EXPECT_EQ(withAccounts.code, 1);
    EXPECT_FALSE(read(QStringLiteral("users/x")).exists()) << "nothing written";

    EXPECT_EQ(admin({QStringLiteral("outbox"), target}).code, 1);
    EXPECT_FALSE(QFile::exists(target)) << "no local file made from the address";
    const Command badTarget = admin({QStringLiteral("export"), QStringLiteral("firestore://nohost"),
                                     QStringLiteral("-"), QStringLiteral("users")});
    EXPECT_EQ(badTarget.code, 1);
    EXPECT_TRUE(badTarget.err.contains(QStringLiteral("firestore://HOST:PORTA/PROGETTO")));
}

} // namespace
} // namespace orv::db::test
