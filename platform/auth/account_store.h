#pragma once

#include "platform/core/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace orv::auth {

// One account as the embedded backend keeps it. Times are milliseconds since
// the epoch (UTC).
struct AccountRecord {
    QString uid;
    QString email; // always lower case
    QString passwordHash;
    QString displayName;
    QString photoUrl;
    QString phoneNumber;
    bool emailVerified = false;
    bool disabled = false;
    qint64 createdAt = 0;
    std::optional<qint64> lastSignInAt;

    bool operator==(const AccountRecord &) const = default;
};

enum class ActionKind { PasswordReset, VerifyEmail, VerifyAndChangeEmail };

QString actionKindName(ActionKind kind);
std::optional<ActionKind> actionKindFromName(const QString &name);

// An e-mail that would have been sent, with the action code its link carries.
struct OutboxEntry {
    QString code;
    ActionKind kind = ActionKind::VerifyEmail;
    QString uid;
    QString recipient;
    QString newEmail; // only for a verify-before-change e-mail
    qint64 createdAt = 0;
    std::optional<qint64> appliedAt;
    // Set when a later change of the account's password or e-mail voided it.
    std::optional<qint64> cancelledAt;
};

// How long an action code can be applied after it was sent.
qint64 actionCodeLifetimeMs(ActionKind kind);

struct SessionRecord {
    QString uid;
    qint64 signedInAt = 0;
};

QString normalizedEmail(const QString &email);
// "invalid-email" unless the text looks like one address (control
// characters, a trailing line break included, are refused).
core::Status checkEmail(const QString &email);
// A random text of URL-safe characters.
QString randomToken(int bytes);
// A new account id: 28 characters from [A-Za-z0-9].
QString newAccountUid();

// The embedded backend's tables inside the document database file. The
// connection is its own (WAL, busy timeout); every value is bound.
class AccountStore {
public:
    static core::Result<std::unique_ptr<AccountStore>> open(const QString &path);
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    const QString &path() const { return m_path; }

    core::Result<std::optional<AccountRecord>> findByUid(const QString &uid) const;
    core::Result<std::optional<AccountRecord>> findByEmail(const QString &email) const;
    core::Result<QList<AccountRecord>> accounts() const;
    // "email-already-in-use" when the e-mail (or the uid) is taken.
    core::Status insert(const AccountRecord &account);
    core::Status remove(const QString &uid);

    // Both changes void the account's action codes not yet applied.
    core::Status setEmail(const QString &uid, const QString &email, bool verified, qint64 at);
    core::Status setEmailVerified(const QString &uid);
    core::Status setPasswordHash(const QString &uid, const QString &hash, qint64 at);
    core::Status setLastSignIn(const QString &uid, qint64 at);

    // Wrong passwords: records one and gives how many fall in (at - window, at].
    core::Result<int> recordFailedSignIn(const QString &uid, qint64 at, qint64 window);
    core::Status clearFailedSignIns(const QString &uid);
    core::Result<qint64> lockedUntil(const QString &uid) const;
    core::Status setLockedUntil(const QString &uid, qint64 until);

    // Sessions are looked up by the hash of their secret only.
    core::Status putSession(const QString &secretHash, const SessionRecord &session);
    core::Result<std::optional<SessionRecord>> findSession(const QString &secretHash) const;
    core::Status removeSession(const QString &secretHash);
    // Ends every session of the account but the one kept (may be empty).
    core::Status removeSessionsOf(const QString &uid, const QString &keptSecretHash);

    core::Result<OutboxEntry> addToOutbox(ActionKind kind, const QString &uid,
                                          const QString &recipient, const QString &newEmail,
                                          qint64 at);
    core::Result<QList<OutboxEntry>> outbox() const;
    core::Result<std::optional<OutboxEntry>> findCode(const QString &code) const;
    core::Status markApplied(const QString &code, qint64 at);
    core::Status cancelCodesOf(const QString &uid, qint64 at);

    // Runs body inside one write transaction; rolls back when it fails.
    core::Status transaction(const std::function<core::Status()> &body);

private:
    AccountStore(sqlite3 *db, QString path);
    core::Status exec(const char *sql);
    core::Status migrate();

    sqlite3 *m_db;
    QString m_path;
};

// What applying an action code did.
struct AppliedAction {
    OutboxEntry entry;
    QString email; // the account's e-mail afterwards
};

// Applies an unused code: a new password (its hash) for a reset, the
// verification of the e-mail, or the confirmed change of e-mail. A reset ends
// every session of the account.
// "invalid-action-code" for an unknown, used, expired or voided code, or one
// sent to an address the account no longer has; "email-already-in-use" when
// the new e-mail was taken meanwhile.
core::Result<AppliedAction> applyActionCode(AccountStore &store, const QString &code,
                                            const QString &newPasswordHash, qint64 at);

} // namespace orv::auth
