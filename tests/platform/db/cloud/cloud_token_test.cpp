// The cloud backend against a small gRPC server of the database's API on
// loopback: the bearer token, renewed once when refused, the database's name
// sent with a call, refusals and silences the emulator never gives (a missing
// index, a listen stream that stops after acknowledging its target).
#include "platform/db/cloud/cloud_database.h"
#include "platform/db/cloud/watch_stream.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace orv::db {
namespace {

using orv::test::run;
namespace api = google::firestore::v1;

// Answers GetDocument for a caller with the token "fresh" and refuses any other
// as the service refuses an expired token.
class FakeService final : public api::Firestore::Service {
public:
    grpc::Status GetDocument(grpc::ServerContext *context, const api::GetDocumentRequest *request,
                             api::Document *response) override {
        std::string authorization, prefix;
        for (const auto &[key, value] : context->client_metadata()) {
            if (key == "authorization")
                authorization.assign(value.data(), value.size());
            if (key == "google-cloud-resource-prefix")
                prefix.assign(value.data(), value.size());
        }
        {
            std::lock_guard lock(mutex);
            authorizations.push_back(authorization);
            prefixes.push_back(prefix);
        }
        if (authorization != "Bearer fresh")
            return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "token expired");
        response->set_name(request->name());
        (*response->mutable_fields())["ok"].set_boolean_value(true);
        return grpc::Status::OK;
    }

    // Queries and counts are refused as a query lacking its composite index is.
    grpc::Status RunQuery(grpc::ServerContext *, const api::RunQueryRequest *,
                          grpc::ServerWriter<api::RunQueryResponse> *) override {
        return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, kIndexRefusal);
    }
    grpc::Status
    RunAggregationQuery(grpc::ServerContext *, const api::RunAggregationQueryRequest *,
                        grpc::ServerWriter<api::RunAggregationQueryResponse> *) override {
        return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, kIndexRefusal);
    }

    // Applies the write, but answers only after the caller's deadline.
    grpc::Status Commit(grpc::ServerContext *, const api::CommitRequest *,
                        api::CommitResponse *) override {
        commits.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        return grpc::Status::OK;
    }

    // Acknowledges the first target it is sent, as a service still starting
    // may, and says nothing more until the caller gives up.
    grpc::Status
    Listen(grpc::ServerContext *context,
           grpc::ServerReaderWriter<api::ListenResponse, api::ListenRequest> *stream) override {
        listens.fetch_add(1);
        api::ListenRequest request;
        if (stream->Read(&request) && request.has_add_target()) {
            api::ListenResponse ack;
            ack.mutable_target_change()->set_target_change_type(api::TargetChange::ADD);
            ack.mutable_target_change()->add_target_ids(request.add_target().target_id());
            stream->Write(ack);
        }
        while (!context->IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return grpc::Status::CANCELLED;
    }

    static constexpr const char *kIndexRefusal =
        "The query requires an index. You can create it here: "
        "https://console.firebase.google.com/v1/r/project/demo-token/firestore/"
        "indexes?create_composite=abc";

    std::mutex mutex;
    std::atomic<int> commits{0};
    std::atomic<int> listens{0};
    std::vector<std::string> authorizations;
    std::vector<std::string> prefixes;
};

class CloudTokenTest : public ::testing::Test {
protected:
    void SetUp() override {
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        ASSERT_TRUE(server && port > 0);
    }
    void TearDown() override {
        if (server)
            server->Shutdown();
    }

    std::shared_ptr<Database> open(std::function<QCoro::Task<core::Result<QString>>(bool)> idToken,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        CloudDatabaseOptions options;
        options.deadline = deadline;
        options.projectId = QStringLiteral("demo-token");
        options.emulatorAddress = QStringLiteral("127.0.0.1:%1").arg(port);
        options.idToken = std::move(idToken);
        return openCloudDatabase(options).value();
    }

    FakeService service;
    std::unique_ptr<grpc::Server> server;
    int port = 0;
};

TEST_F(CloudTokenTest, ARefusedTokenIsRenewedOnceAndTheCallRepeated) {
    QList<bool> asked;
    const auto db = open([&asked](bool forceRefresh) -> QCoro::Task<core::Result<QString>> {
        asked.append(forceRefresh);
        co_return forceRefresh ? QStringLiteral("fresh") : QStringLiteral("stale");
    });
    const auto snapshot = run(db->get(Database::doc(QStringLiteral("c/d"))));
    ASSERT_TRUE(snapshot.ok()) << snapshot.error().message.toStdString();
    EXPECT_EQ(snapshot->data().value("ok"), Value(true));
    EXPECT_EQ(asked, (QList<bool>{false, true}));
    EXPECT_EQ(service.authorizations, (std::vector<std::string>{"Bearer stale", "Bearer fresh"}));
    EXPECT_EQ(service.prefixes.front(), "projects/demo-token/databases/(default)");
}

TEST_F(CloudTokenTest, ATokenRefusedAgainEndsTheCall) {
    const auto db =
        open([](bool) -> QCoro::Task<core::Result<QString>> { co_return QStringLiteral("stale"); });
    const auto snapshot = run(db->get(Database::doc(QStringLiteral("c/d"))));
    EXPECT_EQ(snapshot.errorCode(), QStringLiteral("unauthenticated"));
    EXPECT_EQ(service.authorizations.size(), 2u);
}

TEST_F(CloudTokenTest, WithoutASignedInUserNoTokenIsSent) {
    const auto db = open([](bool) -> QCoro::Task<core::Result<QString>> {
        co_return core::Result<QString>::failure(QStringLiteral("unauthenticated"));
    });
    EXPECT_EQ(run(db->get(Database::doc(QStringLiteral("c/d")))).errorCode(),
              QStringLiteral("unauthenticated"));
    EXPECT_EQ(service.authorizations, (std::vector<std::string>{"", ""}));
}

TEST_F(CloudTokenTest, AMissingIndexArrivesAsFailedPreconditionWithItsLink) {
    const auto db =
        open([](bool) -> QCoro::Task<core::Result<QString>> { co_return QStringLiteral("fresh"); });
    const Query query = Database::collection(QStringLiteral("cards"))
                            .query()
                            .where("company", Op::Equal, "AZ01")
                            .orderBy("date", Direction::Descending);
    const auto rows = run(db->get(query));
    ASSERT_EQ(rows.errorCode(), QStringLiteral("failed-precondition"));
    EXPECT_EQ(rows.error().message, QString::fromLatin1(FakeService::kIndexRefusal));
    const auto counted = run(db->count(query));
    EXPECT_EQ(counted.errorCode(), QStringLiteral("failed-precondition"));
}

// A write sent but not answered in time may have been applied: it says so
// ("deadline-exceeded", not "unavailable") and is not sent again.
TEST_F(CloudTokenTest, AWriteAnsweredTooLateIsOfUnknownOutcomeAndSentOnce) {
    const auto db =
        open([](bool) -> QCoro::Task<core::Result<QString>> { co_return QStringLiteral("fresh"); },
             std::chrono::milliseconds(300));
    const auto written = run(db->set(Database::doc(QStringLiteral("c/d")), {{"n", 1}}));
    EXPECT_EQ(written.errorCode(), QStringLiteral("deadline-exceeded"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(service.commits.load(), 1);
}

// A stream whose target was acknowledged but that never reached a consistent
// point is opened again at the opening limit, not left for the silence limit.
TEST_F(CloudTokenTest, AStreamThatNeverCatchesUpIsOpenedAgainAtTheOpeningLimit) {
    cloud::ConnectionOptions options;
    options.address = QStringLiteral("127.0.0.1:%1").arg(port);
    options.plaintext = true;
    options.databaseName = "projects/demo-token/databases/(default)";
    cloud::WatchStream stream(
        std::make_shared<cloud::Connection>(options),
        cloud::DatabasePath(QStringLiteral("demo-token"), QStringLiteral("(default)")));
    stream.openingLimit = std::chrono::milliseconds(300);
    cloud::WatchTarget target;
    target.target.mutable_documents()->add_documents(stream.path().name("c/d"));
    target.onDocuments = [](const cloud::WatchedDocuments &) {};
    target.onError = [](const core::Error &) {};
    stream.add(std::move(target));
    QElapsedTimer timer;
    timer.start();
    while (service.listens.load() < 2 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(service.listens.load(), 2) << "the acknowledged stream was never opened again";
}

} // namespace
} // namespace orv::db
