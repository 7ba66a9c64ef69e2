// The signed-in user's ID token reaches the cloud database: its rules see who
// is asking. Sign-in is the cloud sign-in client against its own emulator.
#include "cloud_emulator_fixture.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/support/fake_keyring.h"

namespace orv::db::test {
namespace {

TEST_F(CloudEmulatorTest, TheRulesSeeTheSignedInUser) {
    const auto signIn = orv::test::FirebaseEmulator::start({QStringLiteral("auth")});
    ASSERT_TRUE(signIn) << orv::test::FirebaseEmulator::lastError().toStdString();
    core::ScopedClock clock;
    auto auth = std::make_shared<auth::CloudAuthService>(
        auth::CloudAuthOptions{QStringLiteral("demo-key"), signIn->hostPort("auth")},
        std::make_shared<orv::test::FakeKeyring>());
    const auto user = run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                               QStringLiteral("segreta-1")));
    ASSERT_TRUE(user.ok()) << user.error().message.toStdString();

    CloudDatabaseOptions options;
    options.projectId = projectId();
    options.emulatorAddress = emulator->hostPort();
    options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
    const auto asUser = openCloudDatabase(options).value();

    const auto own = Database::doc(QStringLiteral("own/") + user->uid);
    EXPECT_TRUE(run(asUser->set(own, {{"name", "Anna"}})).ok());
    EXPECT_EQ(run(asUser->get(own))->data().value("name"), Value("Anna"));
    EXPECT_EQ(
        run(asUser->set(Database::doc(QStringLiteral("own/someone-else")), {{"a", 1}})).errorCode(),
        QStringLiteral("permission-denied"));

    run(auth->signOut());
    EXPECT_EQ(run(asUser->get(own)).errorCode(), QStringLiteral("permission-denied"));
}

} // namespace
} // namespace orv::db::test
