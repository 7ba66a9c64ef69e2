/*
 * Runs the application's root window with time and sign-in events supplied by the test. The
 * fixture clears the shared notifier and hooks and feeds the root from its own sign-in subject. A
 * test then calls start(), sends events, advances the clock and reads the class of the page shown.
 * Hooks that a test replaces must be set before start(), since building the window is what runs
 * them.
 */
#include "main/my_app.h"
#include "platform/core/clock.h"
#include "time_utenti/time_home_v2_widget.h"
#include "utente_profilo/utente_login_widget.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// The root on a manual clock, following a sign-in stream the test drives.
class RootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The notifier is one instance for the whole process, so what another test left in it must
        // be cleared before MyApp is built.
        AppStateNotifier::instance()->resetForTesting();
        rootHooks() = {};
        rootHooks().signInStream = [this] { return signIns.stream(); };
        navHooks() = {};
        navHooks().isSignedIn = [this] { return signedIn; };
    }
    void TearDown() override {
        // The window goes first, while the hooks are still in place; the hooks capture this
        // fixture, so they must not outlive it.
        app.reset();
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
    }

    void start(int width = 1200) {
        app = std::make_unique<MyApp>();
        app->resize(width, 800);
        app->show();
    }
    // The flag changes before the event goes out: the router asks isSignedIn while it handles the
    // event, and would otherwise decide on the old answer.
    void signIn(const QString &uid) {
        signedIn = true;
        signIns.add(SignInEvent{true, uid});
    }
    void signOut() {
        signedIn = false;
        signIns.add(SignInEvent{false, std::nullopt});
    }
    // Gives the Qt class name with its namespace. The splash is ruled out first, because page()
    // can be null while it shows.
    QString shownPage() const {
        RoutePage *page = app->router()->currentPage();
        if (!page || page->showingSplash())
            return QStringLiteral("splash");
        return QString::fromLatin1(page->page()->metaObject()->className());
    }

    // Members are destroyed in reverse order, so the window goes before the stream and the clock
    // it uses.
    core::ScopedClock clock;
    core::Subject<SignInEvent> signIns;
    bool signedIn = false;
    std::unique_ptr<MyApp> app;
};

// The sign-in answer comes at once, yet the splash holds for its full 1000 ms: still there at 999,
// gone one millisecond later.
TEST_F(RootTest, SplashThenLoginWhenNobodyIsSignedIn) {
    start();
    EXPECT_EQ(shownPage(), QStringLiteral("splash"));
    signOut();
    clock.advance(999ms);
    EXPECT_EQ(shownPage(), QStringLiteral("splash"));
    clock.advance(1ms);
    EXPECT_EQ(shownPage(), QStringLiteral("orv::UtenteLoginWidget"));
    EXPECT_EQ(app->getRoute(), QStringLiteral("/"));
    EXPECT_FALSE(app->sideColumnShown());
}

TEST_F(RootTest, SplashShowsTheRoseOfWinds150Wide) {
    start();
    RoutePage *page = app->router()->currentPage();
    ASSERT_TRUE(page->showingSplash());
    auto *splash = page->findChild<SplashImage *>();
    ASSERT_TRUE(splash);
    auto *image = splash->findChild<QLabel *>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixmap().width(), 150);
}

// The opposite case: time alone does not end the splash, and once the 1000 ms are over the first
// event ends it with no further wait.
TEST_F(RootTest, SplashLastsUntilTheFirstSignInEvent) {
    start();
    clock.advance(5000ms);
    EXPECT_EQ(shownPage(), QStringLiteral("splash"));
    signIn(QStringLiteral("u1"));
    EXPECT_EQ(shownPage(), QStringLiteral("orv::TimeHomeV2Widget"));
}

TEST_F(RootTest, SignedInAccountOpensTheTimeHomeBesideTheSideColumn) {
    start(MyApp::kSideColumnMinWindowWidth);
    signIn(QStringLiteral("u1"));
    EXPECT_EQ(shownPage(), QStringLiteral("splash"));
    EXPECT_FALSE(app->sideColumnShown()); // not during the splash
    clock.advance(1000ms);
    EXPECT_EQ(shownPage(), QStringLiteral("orv::TimeHomeV2Widget"));
    EXPECT_TRUE(app->sideColumnShown());
    EXPECT_TRUE(app->colonnaNavDesktop()->isVisible());

    // One pixel under the limit hides the column; the start above was exactly on it.
    app->resize(MyApp::kSideColumnMinWindowWidth - 1, 800);
    EXPECT_FALSE(app->sideColumnShown());
    EXPECT_FALSE(app->colonnaNavDesktop()->isVisible());

    // Signing out drops the column and leads "/" to the login page.
    app->resize(1400, 800);
    // At 1400 the window is wide enough for the column, so only the sign-out can have removed it.
    signOut();
    EXPECT_FALSE(app->sideColumnShown());
    EXPECT_EQ(shownPage(), QStringLiteral("orv::UtenteLoginWidget"));
}

TEST_F(RootTest, SideColumnCanBeReplacedAndNavigates) {
    start(1400);
    signIn(QStringLiteral("u1"));
    clock.advance(1000ms);
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("colonna"));
    app->setColonnaNavDesktop(column);
    EXPECT_EQ(app->colonnaNavDesktop(), column);
    EXPECT_TRUE(column->isVisible());

    QStringList paths;
    // Connected after the sign-in has settled, so the list holds just the one change made by
    // naviga().
    QObject::connect(app.get(), &MyApp::routeChanged, [&paths](const QString &p) { paths << p; });
    app->naviga(QStringLiteral("mensaHomeV2"));
    EXPECT_EQ(app->getRoute(), QStringLiteral("/mensaHomeV2"));
    EXPECT_EQ(paths, QStringList{QStringLiteral("/mensaHomeV2")});
}

TEST_F(RootTest, PageStaysWithinThePageWidth) {
    start(1600);
    signIn(QStringLiteral("u1"));
    clock.advance(1000ms);
    QWidget *navigator = app->router()->navigator();
    EXPECT_EQ(navigator->width(), PageWidthFrame::kMaxWidth);
    app->resize(800, 600);
    EXPECT_EQ(navigator->width(), 800);
}

// No sign-in event is sent here: the afterSignIn hooks run during start(), once the stream has
// been asked for, and not upon an actual sign-in.
TEST_F(RootTest, HooksRunInOrder) {
    QStringList order;
    rootHooks().rootSubscriptions.push_back([&order] {
        order << QStringLiteral("user record");
        return core::Subscription();
    });
    rootHooks().beforeRouter.push_back([&order] { order << QStringLiteral("kitchens"); });
    rootHooks().afterSignIn.push_back([&order] {
        order << QStringLiteral("token");
        return core::Subscription();
    });
    rootHooks().signInStream = [this, &order] {
        order << QStringLiteral("sign-in");
        return signIns.stream();
    };
    start();
    EXPECT_EQ(order, (QStringList{QStringLiteral("user record"), QStringLiteral("kitchens"),
                                  QStringLiteral("sign-in"), QStringLiteral("token")}));
}

} // namespace
} // namespace orv
