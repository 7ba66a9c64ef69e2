#pragma once

// The cloud database's own emulator, started once for the whole test program on
// a free loopback port and stopped at its end by its own process id.

#include "platform/db/cloud/cloud_database.h"
#include "tests/peers/firestore_emulator.h"
#include "tests/platform/db/cloud/cloud_warm_up.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace orv::db::test {

using namespace std::chrono_literals;
using orv::test::FirestoreEmulator;
using orv::test::run;

// Callers other than "owner" may use "open", and a signed-in user their own
// document in "own"; nothing else.
inline const char *const kRules = R"(rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /open/{id} {
      allow read, write: if true;
    }
    match /own/{uid} {
      allow read, write: if request.auth != null && request.auth.uid == uid;
    }
  }
}
)";

class CloudEmulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (FirestoreEmulator::skipRequested())
            return;
        rulesDir = new QTemporaryDir;
        QFile rules(rulesDir->filePath(QStringLiteral("firestore.rules")));
        if (rules.open(QIODevice::WriteOnly))
            rules.write(kRules);
        rules.close();
        emulator = FirestoreEmulator::start(rules.fileName()).release();
        if (emulator)
            orv::test::warmUpCloudDatabase(emulator->hostPort());
    }
    static void TearDownTestSuite() {
        delete emulator;
        emulator = nullptr;
        delete rulesDir;
        rulesDir = nullptr;
    }

    void SetUp() override {
        if (FirestoreEmulator::skipRequested())
            GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
        if (!emulator)
            FAIL() << FirestoreEmulator::lastError().toStdString();
        db = open(QStringLiteral("owner"));
    }

    // Every test has a project of its own, so the tests share no data.
    static QString projectId() {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("demo-%1").arg(QString::fromLatin1(info->name()).toLower());
    }

    // token: the bearer token ("owner" passes every rule); empty: none.
    static std::shared_ptr<Database> open(const QString &token,
                                          std::chrono::milliseconds deadline = 10s) {
        CloudDatabaseOptions options;
        options.projectId = projectId();
        options.emulatorAddress = emulator->hostPort();
        options.deadline = deadline;
        if (!token.isEmpty())
            options.idToken = [token](bool) -> QCoro::Task<core::Result<QString>> {
                co_return token;
            };
        return openCloudDatabase(options).value();
    }

    void put(const QString &path, const Map &data) {
        const auto status = run(db->set(Database::doc(path), data));
        ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    }
    DocumentSnapshot read(const QString &path) {
        auto result = run(db->get(Database::doc(path)));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? result.value() : DocumentSnapshot();
    }
    Map fields(const QString &path) { return read(path).data(); }
    QStringList ids(const Query &query) {
        auto result = run(db->get(query));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        QStringList out;
        if (result.ok()) {
            for (const auto &d : result->docs)
                out << d.id();
        }
        return out;
    }

    static inline FirestoreEmulator *emulator = nullptr;
    static inline QTemporaryDir *rulesDir = nullptr;
    std::shared_ptr<Database> db;
};

} // namespace orv::db::test
