#pragma once

#include "platform/auth/account_store.h"
#include "platform/auth/account_turns.h"
#include "platform/auth/auth_service.h"
#include "platform/auth/keyring.h"
#include "platform/auth/password_hash.h"

#include <memory>
#include <optional>

namespace orv::auth {

struct EmbeddedAuthOptions {
    // The document database file; the accounts live in their own tables there.
    QString databasePath;
    // A direct e-mail change is refused unless allowed (as on new cloud projects).
    bool allowDirectEmailChange = false;
    PasswordHashCost hashCost = PasswordHashCost::interactive();
};

// Accounts in the embedded database file. E-mails that would be sent go to the
// outbox with an action code; applying a code is an operation of this backend.
class EmbeddedAuthService : public AuthService {
public:
    // How long a sign-in allows e-mail and password changes.
    static constexpr qint64 kRecentLoginMs = 5 * 60 * 1000;
    static constexpr int kMaxFailedSignIns = 5;
    static constexpr qint64 kFailedSignInWindowMs = 15 * 60 * 1000;
    static constexpr qint64 kLockMs = 60 * 1000;
    static constexpr qint64 kTokenLifetimeMs = 60 * 60 * 1000;

    static core::Result<std::unique_ptr<EmbeddedAuthService>>
    open(EmbeddedAuthOptions options, std::shared_ptr<Keyring> keyring);
    ~EmbeddedAuthService() override;

    QCoro::Task<void> restoreSession() override;
    QCoro::Task<core::Result<AuthUser>> signInWithEmailAndPassword(QString email,
                                                                   QString password) override;
    QCoro::Task<core::Result<AuthUser>> createUserWithEmailAndPassword(QString email,
                                                                       QString password) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<core::Status> sendPasswordResetEmail(QString email) override;
    QCoro::Task<core::Status> updateEmail(QString newEmail) override;
    QCoro::Task<core::Status> verifyBeforeUpdateEmail(QString newEmail) override;
    QCoro::Task<core::Status> updatePassword(QString newPassword) override;
    QCoro::Task<core::Status> sendEmailVerification() override;
    QCoro::Task<core::Status> reload() override;
    QCoro::Task<core::Result<QString>> idToken(bool forceRefresh = false) override;

    // Applies an action code from the outbox; newPassword only for a reset.
    QCoro::Task<core::Result<AppliedAction>> applyActionCode(QString code,
                                                             QString newPassword = {});
    core::Result<QList<OutboxEntry>> outbox() const { return m_store->outbox(); }

    static AuthUser userFromAccount(const AccountRecord &account);

private:
    EmbeddedAuthService(EmbeddedAuthOptions options, std::unique_ptr<AccountStore> store,
                        std::shared_ptr<Keyring> keyring);

    QString sessionKey() const;
    QCoro::Task<void> startSession(AccountRecord account, qint64 now);
    QCoro::Task<void> dropSession();
    void mintToken(const AuthUser &user, qint64 now);
    // A new token for the user, then the streams are told.
    void publishUserAndToken(AuthUser user, qint64 now);
    // The signed-in account read again; signs out when it is gone or disabled.
    QCoro::Task<core::Result<AccountRecord>> freshAccount();
    core::Status checkRecentLogin() const;
    // Whether another process ended this session (signed out everywhere, a
    // password changed or reset); nothing when unknown.
    std::optional<bool> sessionEndedElsewhere() const;
    // Spends the time of one password check for an address without an account.
    QCoro::Task<core::Status> checkAgainstDummy(QString password);

    EmbeddedAuthOptions m_options;
    std::unique_ptr<AccountStore> m_store;
    std::shared_ptr<Keyring> m_keyring;
    AccountTurns m_signInTurns;
    QString m_dummyHash;
    QString m_sessionHash;
    qint64 m_authTime = 0;
    QString m_token;
    qint64 m_tokenExpiry = 0;
};

} // namespace orv::auth
