/*
 * Sets up a whole program for navigation tests: an embedded database and an account service on one
 * temporary SQLite file, a fake functions client and a manual clock. SetUp() installs them
 * process-wide; a test then creates users with account(), opens the window with avvia(), and signs
 * in and out with accedi() and esci(). accedi() goes through the router of m_app, so avvia() has
 * to come first. TearDown() deletes the window before it takes away the services, and the global
 * session state is cleared at both ends so that one test does not colour the next.
 */
#pragma once

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "auth/session_hooks.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "custom_code/actions/action_services.h"
#include "main/my_app.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/auth/keyring.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "platform/functions/fake_functions_client.h"
#include "platform/messaging/messaging.h"
#include "tessel_flow/theme/theme_look.h"
#include "tests/app/navigation/nav_test_util.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QHash>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace orv::test {

// The running program on the embedded database and accounts, the fake server
// functions answering the pending counts, the manual clock.
class NavSessioneTest : public ::testing::Test {
protected:
    static constexpr const char *kPassword = "segreta123";

    void SetUp() override {
        installThemeLook();
        // A failed ASSERT here leaves SetUp() and skips the test body, yet TearDown() still runs,
        // so it has to cope with members that were never filled.
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("orvanto.sqlite"));
        db::EmbeddedOptions options;
        options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
        // A query needing a composite index that indexFile does not declare is refused instead of
        // answered.
        options.strictIndexes = true;
        auto database = db::openEmbeddedDatabase(path, options);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        m_db = database.value();
        setFirestore(m_db);
        auth::EmbeddedAuthOptions authOptions;
        authOptions.databasePath = path;
        // The cheapest hash keeps account creation and sign-in quick.
        authOptions.hashCost = auth::PasswordHashCost::minimum();
        auto service =
            auth::EmbeddedAuthService::open(authOptions, std::make_shared<FakeKeyring>());
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        m_auth = std::shared_ptr<auth::EmbeddedAuthService>(std::move(service).value());

        m_functions = std::make_shared<functions::FakeFunctionsClient>();
        // The handler captures this and reads m_fallisce, m_pending and m_ritardo at each call, so
        // a test may change them after SetUp().
        m_functions->setHandler([this](const functions::FakeFunctionsClient::Call &call)
                                    -> std::optional<functions::FakeFunctionsClient::Answer> {
            if (call.name != QLatin1String("contaPendingPerTipo"))
                return std::nullopt;
            const QString tipo = call.args.value(QStringLiteral("tipo")).toString();
            // Checked before the count, so a tipo present in both m_fallisce and m_pending fails.
            if (m_fallisce.contains(tipo))
                return functions::FakeFunctionsClient::Answer{
                    functions::CallResult::failure(QStringLiteral("internal")), m_ritardo};
            return functions::FakeFunctionsClient::Answer{
                functions::CallResult::success(
                    QJsonObject{{QStringLiteral("count"), m_pending.value(tipo, 0)}}),
                m_ritardo};
        });
        setFunctionsClient(m_functions);

        // Has to come before installSessionHooks(), because it empties the very hooks that call
        // fills.
        azzeraStatoGlobale();
        m_messaging = std::make_shared<messaging::LocalMessaging>();
        installSessionHooks(rootHooks(), navHooks(), m_auth, m_messaging);
    }

    // The process-wide session state every test starts from and leaves behind.
    static void azzeraStatoGlobale() {
        authManager().resetForTesting();
        setCurrentUser(nullptr);
        setCurrentUserRecord(std::nullopt);
        CucineAziende::instance().reimposta();
        rootHooks() = {};
        navHooks() = {};
        AppStateNotifier::instance()->resetForTesting();
    }

    void TearDown() override {
        // The window goes first, while the services it uses are still installed. When avvia()
        // never ran the pointer is null and delete does nothing.
        delete m_app;
        settle();
        azzeraStatoGlobale();
        setFunctionsClient(nullptr);
        setAuthService(nullptr);
        m_auth.reset();
        setFirestore(nullptr);
    }

    template <typename T> static T esegui(QCoro::Task<T> task) { return run(std::move(task)); }

    // Blocks until the write is done. A failed ASSERT returns from this helper only; the calling
    // test goes on.
    void scrivi(const QString &path, const QVariantMap &data) {
        const core::Status ok =
            QCoro::waitFor(m_db->set(db::DocumentReference(path), mapToFirestore(data)));
        ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
    }

    // A new account with its users document; signed out again.
    QString account(const QString &email, QVariantMap campi) {
        const auto creato =
            esegui(m_auth->createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        // EXPECT, since gtest's ASSERT macros need a void function. After a failure the uid is
        // empty.
        EXPECT_TRUE(creato.ok()) << creato.errorCode().toStdString();
        QCoro::waitFor(m_auth->signOut());
        const QString uid = creato.ok() ? creato.value().uid : QString();
        // Inserted last, so these two replace any email or uid the caller put in campi.
        campi.insert(QStringLiteral("email"), email);
        campi.insert(QStringLiteral("uid"), uid);
        // Rewrites QStringList values in place as QVariantList before mapToFirestore() sees them;
        // the keys stay untouched.
        for (auto it = campi.begin(); it != campi.end(); ++it) {
            if (it->metaType() == QMetaType::fromType<QStringList>()) {
                QVariantList lista;
                for (const QString &v : it->toStringList())
                    lista << v;
                *it = lista;
            }
        }
        scrivi(QStringLiteral("users/") + uid, campi);
        return uid;
    }

    // The program in a window of the given width, past its splash.
    void avvia(int larghezza = 1280) {
        m_app = new MyApp();
        m_posto = installaColonnaNavDesktop(m_app);
        m_app->resize(larghezza, 800);
        m_app->show();
        // Settled before the clock jumps, so that what the showing starts is already there to be
        // advanced; the second settle() handles what the jump sets off.
        settle();
        m_clock.advance(std::chrono::milliseconds(1000));
        settle();
    }

    // Signs in through the login page's manager; waits for the record and,
    // when a column is shown, for its first counts.
    void accedi(const QString &email) {
        QWidget *pagina = m_app->router()->currentPage();
        ASSERT_TRUE(
            esegui(authManager().signInWithEmail(pagina, email, QString::fromLatin1(kPassword))));
        // A successful sign-in does not mean the user record has been read yet, hence the separate
        // wait.
        ASSERT_TRUE(QTest::qWaitFor([] { return currentUserRecord().has_value(); }, 5000));
        settle();
        if (ColonnaNavDesktop *c = colonna()) {
            // Both conditions are needed: before the first refresh starts, aggiornamentoInCorso()
            // is false as well.
            ASSERT_TRUE(QTest::qWaitFor(
                [c] { return !c->aggiornamentoInCorso() && c->aggiornamentiAvviati() > 0; }, 5000));
            settle();
        }
    }

    void esci() {
        QCoro::waitFor(authManager().signOut());
        settle();
        m_clock.advance(std::chrono::milliseconds(1000));
        settle();
    }

    // Null while the place is hidden or already destroyed, which lets accedi() skip the wait for
    // counts.
    ColonnaNavDesktop *colonna() const {
        return m_posto && m_posto->isVisible() ? m_posto->colonna() : nullptr;
    }

    core::ScopedClock m_clock;
    // Declared before m_db and m_auth, so it is destroyed after them and the directory outlasts
    // the fixture's hold on its file.
    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> m_db;
    std::shared_ptr<auth::EmbeddedAuthService> m_auth;
    std::shared_ptr<messaging::LocalMessaging> m_messaging;
    std::shared_ptr<functions::FakeFunctionsClient> m_functions;
    // Count by tipo; one that is absent answers 0.
    QHash<QString, int> m_pending;
    QSet<QString> m_fallisce;
    // Delay given to successes and failures alike.
    std::chrono::milliseconds m_ritardo{0};
    MyApp *m_app = nullptr;
    // A QPointer, so it turns null when the place is destroyed with the window.
    QPointer<PostoColonnaNav> m_posto;
};

} // namespace orv::test
