// The admin tool as its users run it: a new process for each command, against
// the cloud database's emulator.
#include "cloud_emulator_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

namespace orv::db::test {
namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

ToolRun tool(const QStringList &arguments) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(ORVANTO_ADMIN_BINARY), arguments);
    process.closeWriteChannel();
    ToolRun r;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        r.err = QStringLiteral("the tool did not finish in 60 s");
        return r;
    }
    r.ms = clock.elapsed();
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

QHash<QString, QJsonObject> byPath(const QJsonArray &documents) {
    QHash<QString, QJsonObject> out;
    for (const QJsonValue &d : documents)
        out.insert(d.toObject().value(QStringLiteral("path")).toString(),
                   d.toObject().value(QStringLiteral("fields")).toObject());
    return out;
}

// A new process's first call connects at once: it used to wait for gRPC's
// background poll (5 s, twice) and failed on its 10 s deadline as "outcome
// unknown", so the sample's first import never went through.
TEST_F(CloudEmulatorTest, TheToolsFirstCallInANewProcessAnswersPromptly) {
    QFile sample(QStringLiteral(ORVANTO_SAMPLE_IMPORT));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QJsonArray documents = QJsonDocument::fromJson(sample.readAll())
                                     .object()
                                     .value(QStringLiteral("documents"))
                                     .toArray();
    ASSERT_FALSE(documents.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("first.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson());
    }
    const QString target =
        QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());

    // What the same import costs into a local file: the tool's start, reading
    // and checking the file, and its end, without a call.
    const ToolRun local =
        tool({QStringLiteral("import"), dir.filePath(QStringLiteral("local.db")), file});
    ASSERT_EQ(local.code, 0) << local.err.toStdString();

    const ToolRun imported = tool({QStringLiteral("import"), target, file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(
        imported.out.contains(QStringLiteral("Importati %1 documenti").arg(documents.size())))
        << imported.out.toStdString();
    EXPECT_LT(imported.ms, local.ms + 3000) << "into a local file: " << local.ms << " ms";

    QStringList collections;
    for (const QJsonValue &d : documents) {
        const QString path = d.toObject().value(QStringLiteral("path")).toString();
        const QString collection = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (!collections.contains(collection))
            collections << collection;
    }
    const ToolRun exported =
        tool(QStringList{QStringLiteral("export"), target, QStringLiteral("-")} + collections);
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_LT(exported.ms, local.ms + 3000) << "a local import: " << local.ms << " ms";
    const QJsonArray back = QJsonDocument::fromJson(exported.out.toUtf8())
                                .object()
                                .value(QStringLiteral("documents"))
                                .toArray();
    EXPECT_EQ(byPath(back), byPath(documents));
}

} // namespace
} // namespace orv::db::test
