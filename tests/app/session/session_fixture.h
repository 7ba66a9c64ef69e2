/*
 * Gives each session test its own database file, accounts, manual clock and visible page, and
 * installs them as the services the application code looks up globally. SetUp clears leftovers,
 * opens the database, then opens the accounts on the same file; TearDown takes the services out
 * again. Derived fixtures call SetUp first and TearDown last, so their own objects live inside
 * that span.
 */
#pragma once

#include "auth/firebase_auth_manager.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/push_notifications/notification_router.h"
#include "backend/push_notifications/push_notifications_handler.h"
#include "backend/schema/users_record.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "platform/ui/messages.h"
#include "tests/support/console_capture.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace orv::test {

// The embedded database (strict indexes, the application's index file) and the
// embedded accounts in one temporary file, installed as the process's services,
// with the manual clock and a page to show messages on.
class SessionTest : public ::testing::Test {
protected:
    static constexpr const char *kPassword = "segreta123";

    void SetUp() override {
        resetSession();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("orvanto.sqlite"));
        db::EmbeddedOptions options;
        options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
        options.strictIndexes = true;
        auto database = db::openEmbeddedDatabase(m_path, options);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        m_db = database.value();
        setFirestore(m_db);
        openAccounts(false);
        m_page = new QWidget();
        m_page->resize(800, 600);
        m_page->show();
    }
    void TearDown() override {
        // The page and the session state go while the services are still installed; each service
        // is then uninstalled before its pointer is let go.
        delete m_page;
        resetSession();
        setAuthService(nullptr);
        m_auth.reset();
        setFirestore(nullptr);
    }

    // All of this state belongs to the process and outlives a test, so it is cleared at both ends.
    static void resetSession() {
        authManager().resetForTesting();
        setCurrentUser(nullptr);
        setCurrentUserRecord(std::nullopt);
        clearHandledMessageIdsForTesting();
        resetNotificationRouterForTesting();
        setMessagingService(nullptr);
    }

    // Can also be called mid-test to reopen the accounts with the other setting. The old service
    // is released before the same file is opened again.
    void openAccounts(bool allowDirectEmailChange) {
        setAuthService(nullptr);
        m_auth.reset();
        auth::EmbeddedAuthOptions options;
        options.databasePath = m_path;
        options.allowDirectEmailChange = allowDirectEmailChange;
        // The lowest cost keeps the many sign-ups and sign-ins quick.
        options.hashCost = auth::PasswordHashCost::minimum();
        auto service = auth::EmbeddedAuthService::open(options, std::make_shared<FakeKeyring>());
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        m_auth = std::shared_ptr<auth::EmbeddedAuthService>(std::move(service).value());
        setAuthService(m_auth);
    }

    // A new account, signed out again; gives its uid.
    QString createAccount(const QString &email) {
        const auto created =
            run(m_auth->createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        EXPECT_TRUE(created.ok()) << created.errorCode().toStdString();
        // Creating an account also signs it in, and tests expect to start signed out. No users
        // document is written.
        run(m_auth->signOut());
        return created.ok() ? created.value().uid : QString();
    }

    std::optional<UsersRecord> usersDoc(const QString &uid) {
        const auto record = run(UsersRecord::getDocumentOnce(UsersRecord::collection().doc(uid)));
        // A missing document and an unreadable one both come back as nullopt.
        if (!record.ok())
            return std::nullopt;
        return record.value();
    }

    QString shownMessage() const { return ui::currentMessage(m_page); }

    core::ScopedClock m_clock;
    // Declared before the database and the accounts, so it is destroyed after them and the file
    // outlasts its users.
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<db::EmbeddedDatabase> m_db;
    std::shared_ptr<auth::EmbeddedAuthService> m_auth;
    QWidget *m_page = nullptr;
};

} // namespace orv::test
