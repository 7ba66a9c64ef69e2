#pragma once

#include "auth/auth_manager.h"
#include "auth/base_auth_user_provider.h"
#include "platform/auth/auth_service.h"
#include "platform/core/stream.h"

#include <QList>

#include <memory>

namespace orv {

// The sign-in service of the process, set once by the start-up (and by tests).
std::shared_ptr<auth::AuthService> authService();
void setAuthService(std::shared_ptr<auth::AuthService> service);

// The signed-in user over the sign-in service's account (absent when signed out).
class OrvantoFirebaseUser : public BaseAuthUser {
public:
    explicit OrvantoFirebaseUser(auth::MaybeUser user);
    static BaseAuthUserPtr fromUserCredential(const auth::AuthUser &user);
    static BaseAuthUserPtr fromFirebaseUser(const auth::MaybeUser &user);

    const auth::MaybeUser &user() const { return m_user; }

    bool loggedIn() const override { return m_user.has_value(); }
    AuthUserInfo authUserInfo() const override;
    // The direct change first; when the service refuses it in any way, a link
    // to the new address that changes the e-mail once followed.
    QCoro::Task<core::Result<EmailChange>> updateEmail(QString email) override;
    QCoro::Task<core::Status> sendEmailVerification() override;

private:
    auth::MaybeUser m_user;
};

class FirebaseAuthManager : public AuthManager {
public:
    // The signed-in user, or nullptr when the service refused (its message is
    // then shown at the bottom of the asking page's window). The e-mail is used
    // without surrounding blanks, the password as typed. The users document is
    // made sure of before returning.
    QCoro::Task<BaseAuthUserPtr> signInWithEmail(QWidget *context, QString email, QString password);
    QCoro::Task<void> signOut() override;
    // Nothing happens while nobody is signed in.
    QCoro::Task<core::Status> sendEmailVerification() override;
    // Tells the user the outcome ("Email di ripristino inviata" or the error).
    QCoro::Task<void> resetPassword(QString email, QWidget *context) override;
    // Changes the sign-in e-mail and copies it into the users document. When
    // only a verification link could be sent, the document is written once the
    // account's e-mail has really changed. A refusal of the sign-in service has
    // already been dealt with here (shown for "requires-recent-login", else
    // silent) when it comes back; a failed write of the document is not shown.
    QCoro::Task<core::Status> updateEmail(QString email, QWidget *context) override;

    // E-mail changes waiting for their link to be followed (uid, new e-mail).
    QList<std::pair<QString, QString>> pendingEmailChanges() const;
    void resetForTesting();

private:
    void watchPendingEmail(const QString &uid, const QString &email);
    void dropPendingEmail(const QString &uid);
    void onUserChanged(const auth::MaybeUser &user);

    QList<std::pair<QString, QString>> m_pendingEmails;
    std::weak_ptr<auth::AuthService> m_watchedService;
    core::Subscription m_userChanges;
};

// The one manager of the process, created at its first use.
FirebaseAuthManager &authManager();

} // namespace orv
