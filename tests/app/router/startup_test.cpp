#include "backend/firestore.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "main/main.h"
#include "main/my_app.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "tests/support/fake_keyring.h"

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Waits for a task whose result has no default value.
template <typename T> T run(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

// Secrets kept in memory for the test's accounts.

// The library's real start-up on the embedded database and accounts, in a
// main window as the host gives it.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        const QString path = m_dir.filePath(QStringLiteral("orvanto.db"));
        auto database = db::openEmbeddedDatabase(path);
        ASSERT_TRUE(database.ok());
        m_platform.database = database.value();
        auth::EmbeddedAuthOptions options;
        options.databasePath = path;
        options.hashCost = auth::PasswordHashCost::minimum();
        auto service =
            auth::EmbeddedAuthService::open(options, std::make_shared<test::FakeKeyring>());
        ASSERT_TRUE(service.ok());
        m_auth = std::shared_ptr<auth::EmbeddedAuthService>(std::move(service).value());
        m_platform.auth = m_auth;
    }
    void TearDown() override {
        delete m_window;
        // The guard and the kitchen map follow the process's streams: let go.
        disinstallaAccessoRotte();
        CucineAziende::instance().reimposta();
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
        setFirestore(nullptr);
    }

    MyApp *start() {
        QCoro::waitFor(m_auth->restoreSession());
        m_window = new QMainWindow();
        m_window->resize(1400, 900);
        m_window->show();
        QPointer<MyApp> app = QCoro::waitFor(runApplication(m_platform, m_window));
        return app;
    }
    static QString shownPage(MyApp *app) {
        RoutePage *page = app->router()->currentPage();
        if (!page || page->showingSplash())
            return QStringLiteral("splash");
        return QString::fromLatin1(page->page()->metaObject()->className());
    }

    core::ScopedClock m_clock;
    QTemporaryDir m_dir;
    ApplicationPlatform m_platform;
    std::shared_ptr<auth::EmbeddedAuthService> m_auth;
    QMainWindow *m_window = nullptr;
};

TEST_F(StartUpTest, SplashThenLoginPage) {
    MyApp *app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(m_window->centralWidget(), app);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Orvanto"));
    EXPECT_TRUE(hasFirestore());
    EXPECT_EQ(shownPage(app), QStringLiteral("splash"));
    m_clock.advance(1000ms);
    EXPECT_EQ(shownPage(app), QStringLiteral("orv::UtenteLoginWidget"));
    EXPECT_FALSE(app->sideColumnShown());
    // Signed out, a guarded route leads to the login page.
    app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
    EXPECT_EQ(shownPage(app), QStringLiteral("orv::UtenteLoginWidget"));
}

TEST_F(StartUpTest, AccountAlreadySignedInOpensTheTimeHome) {
    const auto created = run(m_auth->createUserWithEmailAndPassword(
        QStringLiteral("anna@example.com"), QStringLiteral("segreta123")));
    ASSERT_TRUE(created.ok()) << created.errorCode().toStdString();
    const core::Status written = QCoro::waitFor(m_platform.database->set(
        db::DocumentReference(QStringLiteral("users/") + created.value().uid),
        db::Map{{QStringLiteral("email"), QStringLiteral("anna@example.com")},
                {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")}}));
    ASSERT_TRUE(written.ok());
    MyApp *app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(shownPage(app), QStringLiteral("splash"));
    m_clock.advance(1000ms);
    EXPECT_EQ(shownPage(app), QStringLiteral("orv::TimeHomeV2Widget"));
    EXPECT_TRUE(app->sideColumnShown());
    // A guarded page opens once the account's record has arrived (it has the HR duty).
    RoutePage *hr = app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownPage(app) == QStringLiteral("orv::TimeHRsettingV2Widget"); }, 5000));
    EXPECT_EQ(app->router()->currentPage(), hr);

    // Signing out through the service: the guarded page gives way to login.
    QCoro::waitFor(m_auth->signOut());
    EXPECT_EQ(shownPage(app), QStringLiteral("orv::UtenteLoginWidget"));
}

} // namespace
} // namespace orv
