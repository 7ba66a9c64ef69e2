#pragma once

#include "platform/core/result.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv::auth {

// One way the account can sign in ("password" for e-mail and password).
struct ProviderInfo {
    QString providerId;
    QString uid;
    QString email;

    bool operator==(const ProviderInfo &) const = default;
};

// The signed-in account as the sign-in service describes it.
struct AuthUser {
    QString uid;
    QString email;
    QString displayName;
    QString photoUrl;
    QString phoneNumber;
    bool emailVerified = false;
    QDateTime lastSignInTime; // UTC
    QList<ProviderInfo> providers;

    bool operator==(const AuthUser &) const = default;
};

using MaybeUser = std::optional<AuthUser>;

// Error code names of the sign-in service.
namespace errors {
inline QString invalidCredential() {
    return QStringLiteral("invalid-credential");
}
inline QString emailAlreadyInUse() {
    return QStringLiteral("email-already-in-use");
}
inline QString invalidEmail() {
    return QStringLiteral("invalid-email");
}
inline QString weakPassword() {
    return QStringLiteral("weak-password");
}
inline QString userDisabled() {
    return QStringLiteral("user-disabled");
}
inline QString tooManyRequests() {
    return QStringLiteral("too-many-requests");
}
inline QString requiresRecentLogin() {
    return QStringLiteral("requires-recent-login");
}
inline QString operationNotAllowed() {
    return QStringLiteral("operation-not-allowed");
}
inline QString networkRequestFailed() {
    return QStringLiteral("network-request-failed");
}
inline QString noCurrentUser() {
    return QStringLiteral("no-current-user");
}
inline QString userNotFound() {
    return QStringLiteral("user-not-found");
}
inline QString userTokenExpired() {
    return QStringLiteral("user-token-expired");
}
inline QString invalidActionCode() {
    return QStringLiteral("invalid-action-code");
}
inline QString internalError() {
    return QStringLiteral("internal-error");
}
} // namespace errors

// E-mail and password sign-in. Every operation runs on the UI thread; waits are
// coroutines. The three streams give the current state at once to a new
// listener, then every change.
class AuthService {
public:
    AuthService();
    virtual ~AuthService();
    AuthService(const AuthService &) = delete;
    AuthService &operator=(const AuthService &) = delete;

    // Brings back the account of the last session, when one was kept.
    virtual QCoro::Task<void> restoreSession() = 0;

    virtual QCoro::Task<core::Result<AuthUser>> signInWithEmailAndPassword(QString email,
                                                                           QString password) = 0;
    // Creates the account and signs it in.
    virtual QCoro::Task<core::Result<AuthUser>>
    createUserWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<core::Status> sendPasswordResetEmail(QString email) = 0;
    // Changes the e-mail of the signed-in account at once.
    virtual QCoro::Task<core::Status> updateEmail(QString newEmail) = 0;
    // Sends a link to the new address; the e-mail changes when it is followed.
    virtual QCoro::Task<core::Status> verifyBeforeUpdateEmail(QString newEmail) = 0;
    virtual QCoro::Task<core::Status> updatePassword(QString newPassword) = 0;
    virtual QCoro::Task<core::Status> sendEmailVerification() = 0;
    // Reads the signed-in account again from the service.
    virtual QCoro::Task<core::Status> reload() = 0;
    // The ID token of the signed-in account, refreshed when expired (or forced).
    virtual QCoro::Task<core::Result<QString>> idToken(bool forceRefresh = false) = 0;

    MaybeUser currentUser() const { return m_user; }

    // Sign-in and sign-out (a change of account).
    core::Stream<MaybeUser> authStateChanges() const { return m_authState.stream(); }
    // A change of account or of its ID token.
    core::Stream<MaybeUser> idTokenChanges() const { return m_idToken.stream(); }
    // Any change: account, token, e-mail, its verification, profile.
    core::Stream<MaybeUser> userChanges() const { return m_userChanges.stream(); }

protected:
    // Records the new state and tells the streams that it concerns.
    void publish(MaybeUser user, bool tokenChanged);

private:
    MaybeUser m_user;
    core::BehaviorSubject<MaybeUser> m_authState;
    core::BehaviorSubject<MaybeUser> m_idToken;
    core::BehaviorSubject<MaybeUser> m_userChanges;
};

} // namespace orv::auth
