// A document the client cannot read (it holds a reference into another
// project's database) where a page of a cloud query ends: the 1,000th of a
// collection, and its last. The program's paged reads skip it with a console
// line; the admin tool's export and cart-companies name it; both read on.
#include "cloud_emulator_fixture.h"
#include "tools/orvanto-admin/admin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <mutex>

namespace orv::db::test {
namespace {

namespace api = google::firestore::v1;

// 1,005 carts, d0000 … d1004, with the 1,000th (d0999) unreadable; 1,000
// order lines, the last (d0999) unreadable. Each document holds its number
// `n` and its company.
constexpr int kCarts = 1005;
constexpr int kLines = 1000;

QString idOf(int i) {
    return QStringLiteral("d%1").arg(i, 4, 10, QLatin1Char('0'));
}

struct Said {
    int code = -1;
    QString out;
    QString err;
};

Said admin(const QStringList &arguments) {
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    Said c;
    c.code = run(orv::admin::runCommand(arguments, in, out, err));
    c.out = output;
    c.err = errors;
    return c;
}

// The console lines of the program while it lives.
class ConsoleLines {
public:
    ConsoleLines() {
        lines().clear();
        m_before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                const std::lock_guard<std::mutex> hold(mutex());
                lines() << message;
            });
    }
    ~ConsoleLines() { qInstallMessageHandler(m_before); }
    QStringList taken() const {
        const std::lock_guard<std::mutex> hold(mutex());
        return lines();
    }

private:
    static QStringList &lines() {
        static QStringList all;
        return all;
    }
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
    QtMessageHandler m_before = nullptr;
};

class CloudUnreadablePageTest : public CloudEmulatorTest {
protected:
    QString target() const {
        return QStringLiteral("firestore://%1/%2").arg(emulator->hostPort(), projectId());
    }

    void SetUp() override {
        CloudEmulatorTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        QJsonArray documents;
        // Every one but d0999, written past the client below.
        const auto add = [&](const QString &collection, int count) {
            for (int i = 0; i < count; ++i)
                if (i != 999)
                    documents.append(QJsonObject{
                        {QStringLiteral("path"), collection + QLatin1Char('/') + idOf(i)},
                        {QStringLiteral("fields"),
                         QJsonObject{{QStringLiteral("n"), i},
                                     {QStringLiteral("azienda"), QStringLiteral("Acme")}}}});
        };
        add(QStringLiteral("app2Carrello"), kCarts);
        add(QStringLiteral("app2Ordini"), kLines);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("dati.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson());
        file.close();
        const Said imported = admin({QStringLiteral("import"), target(), file.fileName()});
        ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
        writeUnreadable(QStringLiteral("app2Carrello/d0999"), 999);
        writeUnreadable(QStringLiteral("app2Ordini/d0999"), 999);
    }

    // Written past the client, which would refuse the reference.
    void writeUnreadable(const QString &path, int n) {
        const auto channel = grpc::CreateChannel(emulator->hostPort().toStdString(),
                                                 grpc::InsecureChannelCredentials());
        const auto stub = api::Firestore::NewStub(channel);
        grpc::ClientContext context;
        context.AddMetadata("authorization", "Bearer owner");
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
        const std::string database =
            "projects/" + projectId().toStdString() + "/databases/(default)";
        api::CommitRequest request;
        request.set_database(database);
        api::Document *document = request.add_writes()->mutable_update();
        document->set_name(database + "/documents/" + path.toStdString());
        auto &fields = *document->mutable_fields();
        fields["n"].set_integer_value(n);
        fields["azienda"].set_string_value("Acme");
        fields["altrove"].set_reference_value(
            "projects/demo-altro/databases/(default)/documents/users/anna");
        api::CommitResponse response;
        const grpc::Status status = stub->Commit(&context, request, &response);
        ASSERT_TRUE(status.ok()) << status.error_message();
    }
};

TEST_F(CloudUnreadablePageTest, TheAdminToolNamesItAndReadsOn) {
    const Said exported = admin({QStringLiteral("export"), target(), QStringLiteral("-"),
                                 QStringLiteral("app2Carrello"), QStringLiteral("app2Ordini")});
    EXPECT_EQ(exported.code, 1);
    EXPECT_TRUE(exported.err.contains(QStringLiteral("2 documenti illeggibili non esportati: "
                                                     "app2Carrello/d0999 (")))
        << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral(", app2Ordini/d0999 (")))
        << exported.err.toStdString();
    QStringList paths;
    for (const QJsonValue &d : QJsonDocument::fromJson(exported.out.toUtf8())
                                   .object()
                                   .value(QStringLiteral("documents"))
                                   .toArray())
        paths << d.toObject().value(QStringLiteral("path")).toString();
    EXPECT_EQ(paths.size(), kCarts - 1 + kLines - 1);
    EXPECT_TRUE(paths.contains(QStringLiteral("app2Carrello/d1004")));
    EXPECT_TRUE(paths.contains(QStringLiteral("app2Ordini/d0998")));
    EXPECT_FALSE(paths.contains(QStringLiteral("app2Carrello/d0999")));

    const Said filled = admin({QStringLiteral("cart-companies"), target()});
    EXPECT_EQ(filled.code, 1);
    EXPECT_TRUE(filled.out.contains(QStringLiteral("Azienda data a 0 carrelli e righe d'ordine "
                                                   "(%1 l'avevano già)")
                                        .arg(kCarts - 1 + kLines - 1)))
        << filled.out.toStdString();
    EXPECT_TRUE(filled.err.contains(QStringLiteral("2 senza azienda, non contati nei pasti: "
                                                   "app2Carrello/d0999: illeggibile (")))
        << filled.err.toStdString();
    EXPECT_TRUE(filled.err.contains(QStringLiteral(", app2Ordini/d0999: illeggibile (")))
        << filled.err.toStdString();
}

TEST_F(CloudUnreadablePageTest, TheProgramsPagedReadsSkipItWithAConsoleLine) {
    struct Case {
        const char *name;
        Query query;
        qsizetype documents;
    };
    const CollectionReference carts(QStringLiteral("app2Carrello"));
    const CollectionReference lines(QStringLiteral("app2Ordini"));
    const std::vector<Case> cases = {
        {"every cart", carts.query(), kCarts - 1},
        {"every cart by number, highest first",
         carts.query().orderBy(QStringLiteral("n"), Direction::Descending), kCarts - 1},
        {"a limit of 1,000 carts", carts.query().limit(1000), 1000},
        {"carts by number from 500", carts.query().where("n", Op::GreaterOrEqual, 500),
         kCarts - 1 - 500},
        {"every order line", lines.query(), kLines - 1},
        {"a limit of 1,000 order lines", lines.query().limit(1000), kLines - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleLines console;
        auto snapshot = run(db->get(c.query));
        ASSERT_TRUE(snapshot.ok()) << snapshot.error().message.toStdString();
        EXPECT_EQ(snapshot->docs.size(), c.documents);
        ASSERT_EQ(snapshot->decodeErrors.size(), 1);
        EXPECT_EQ(snapshot->decodeErrors.first().reference.id(), QStringLiteral("d0999"));
        QSet<QString> ids;
        for (const DocumentSnapshot &d : snapshot->docs)
            ids.insert(d.id());
        EXPECT_EQ(ids.size(), snapshot->docs.size()) << "a document read twice";
        EXPECT_FALSE(ids.contains(QStringLiteral("d0999")));
        const QStringList said = console.taken();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString &line) {
            return line.contains(QStringLiteral("documento illeggibile")) &&
                   line.contains(QStringLiteral("d0999"));
        })) << said.join('\n').toStdString();
    }
}

} // namespace
} // namespace orv::db::test
