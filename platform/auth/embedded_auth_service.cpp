/*
 * Runs accounts and sessions on a local database, with no server. Sign-in and sign-up end in
 * startSession, which publishes the user with a token minted here, stores the hash of a random
 * secret in the database and gives the secret to the keyring; restoreSession goes the way back
 * from that secret. Operations on the signed-in account read it anew through freshAccount, which
 * signs out when it is gone or disabled. m_authTime, m_sessionHash and the token describe the
 * running session and have to change together. Links for e-mail actions go into an outbox of the
 * store and are redeemed by applyActionCode.
 */
#include "platform/auth/embedded_auth_service.h"

#include "platform/core/clock.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace orv::auth {

namespace {

qint64 nowMs() {
    return core::clock().now().toMSecsSinceEpoch();
}

core::Error failure(const QString &code, const QString &message) {
    return core::Error{code, message};
}

core::Error noCurrentUser() {
    return failure(errors::noCurrentUser(), QStringLiteral("nessun utente connesso"));
}

// SHA-256 as 64 hex digits. The database holds this hash and the keyring the secret, so a session
// row by itself cannot restore a session. restoreSession hashes the secret again to find the row.
QString secretHash(const QString &secret) {
    const QByteArray data = secret.toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

// The form that JWT parts have: URL-safe alphabet, no '=' padding.
QByteArray base64Url(const QByteArray &data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

EmbeddedAuthService::EmbeddedAuthService(EmbeddedAuthOptions options,
                                         std::unique_ptr<AccountStore> store,
                                         std::shared_ptr<Keyring> keyring)
    : m_options(std::move(options))
    , m_store(std::move(store))
    , m_keyring(std::move(keyring)) {}

EmbeddedAuthService::~EmbeddedAuthService() = default;

core::Result<std::unique_ptr<EmbeddedAuthService>>
EmbeddedAuthService::open(EmbeddedAuthOptions options, std::shared_ptr<Keyring> keyring) {
    using R = core::Result<std::unique_ptr<EmbeddedAuthService>>;
    // sodium_init returns 1 when the library was already set up, so only a negative value is a
    // failure. It comes first because the hashing here relies on libsodium.
    if (sodium_init() < 0)
        return R::failure(errors::internalError(), QStringLiteral("libsodium non disponibile"));
    // The path is read here, before the options are moved into the service below.
    auto store = AccountStore::open(options.databasePath);
    if (!store)
        return R(store.error());
    return R(std::unique_ptr<EmbeddedAuthService>(
        new EmbeddedAuthService(std::move(options), std::move(store).value(), std::move(keyring))));
}

AuthUser EmbeddedAuthService::userFromAccount(const AccountRecord &account) {
    AuthUser user;
    user.uid = account.uid;
    user.email = account.email;
    user.displayName = account.displayName;
    user.photoUrl = account.photoUrl;
    user.phoneNumber = account.phoneNumber;
    user.emailVerified = account.emailVerified;
    // An account that has not signed in yet has no time here, and lastSignInTime then stays
    // invalid.
    if (account.lastSignInAt)
        user.lastSignInTime = QDateTime::fromMSecsSinceEpoch(*account.lastSignInAt, Qt::UTC);
    // Password is the one way to sign in on this backend, and the e-mail address stands as the id
    // within it.
    user.providers = {ProviderInfo{QStringLiteral("password"), account.email, account.email}};
    return user;
}

// Names the keyring entry after the database file, so sessions of different databases stay apart.
// The canonical path resolves symbolic links, so two ways to one file give one key. It is empty
// for a file that does not exist, and the absolute path then takes its place.
QString EmbeddedAuthService::sessionKey() const {
    const QFileInfo file(m_options.databasePath);
    const QString path = file.canonicalFilePath();
    return QStringLiteral("embedded-session:") + (path.isEmpty() ? file.absoluteFilePath() : path);
}

// The token is minted before publishing, so a listener that asks for it gets the one that matches
// the new user. m_authTime must already be set, since it goes into the claims.
void EmbeddedAuthService::publishUserAndToken(AuthUser user, qint64 now) {
    mintToken(user, now);
    publish(std::move(user), true);
}

void EmbeddedAuthService::mintToken(const AuthUser &user, qint64 now) {
    // An unsigned token in the JWT form: nothing verifies it on this backend,
    // it only carries the account's claims to whoever reads them.
    const qint64 iat = now / 1000;
    // JWT times are whole seconds while the members hold milliseconds, so they are rounded down: a
    // now of 5,999 gives an iat of 5.
    QJsonObject claims{{QStringLiteral("iss"), QStringLiteral("orvanto-embedded")},
                       {QStringLiteral("sub"), user.uid},
                       {QStringLiteral("user_id"), user.uid},
                       {QStringLiteral("email"), user.email},
                       {QStringLiteral("email_verified"), user.emailVerified},
                       {QStringLiteral("auth_time"), m_authTime / 1000},
                       {QStringLiteral("iat"), iat},
                       {QStringLiteral("exp"), iat + kTokenLifetimeMs / 1000}};
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("none")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // The text ends in a dot with nothing after it: the third part, the signature, is empty, as
    // "alg": "none" demands. Readers that split at the dots still find three parts.
    m_token =
        QString::fromLatin1(base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                            base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
    m_tokenExpiry = now + kTokenLifetimeMs;
}

// Ends the former session, publishes the user, then stores the new session. The account is taken
// by value because its sign-in time is changed here and the coroutine suspends. If the session
// cannot be stored, the user stays signed in for this run, but nothing is left to restore.
QCoro::Task<void> EmbeddedAuthService::startSession(AccountRecord account, qint64 now) {
    co_await dropSession();
    m_authTime = now;
    account.lastSignInAt = now;
    publishUserAndToken(userFromAccount(account), now);

    // The session is in the file even when no keyring remembers it: another
    // process that ends the account's sessions ends this one too, and this
    // process sees it at its next token renewal.
    const QString secret = randomToken(32);
    const QString hash = secretHash(secret);
    if (auto s = m_store->putSession(hash, SessionRecord{account.uid, now}); !s) {
        qWarning("auth: session not kept: %s", qPrintable(s.error().message));
        co_return;
    }
    // Set only after the row exists, and before the keyring is awaited: the test after the write
    // compares it to notice that another session took over meanwhile. The uid alone would miss a
    // second sign-in to the same account.
    m_sessionHash = hash;
    if (m_keyring && co_await m_keyring->write(sessionKey(), secret)) {
        if (!currentUser() || currentUser()->uid != account.uid || m_sessionHash != hash) {
            // Signed out (or in as someone else) while the keyring was busy.
            co_await m_keyring->remove(sessionKey());
            co_return;
        }
    }
}

QCoro::Task<void> EmbeddedAuthService::dropSession() {
    if (m_sessionHash.isEmpty())
        co_return;
    // The hash is taken out before anything suspends. A second call in the meantime finds it empty
    // and returns, and the hash of a session started later is not wiped by this one.
    const QString hash = std::exchange(m_sessionHash, QString());
    // A failure is logged and the keyring entry still goes, so this device does not restore the
    // session even if its row stays.
    if (auto s = m_store->removeSession(hash); !s)
        qWarning("auth: %s", qPrintable(s.error().message));
    if (m_keyring)
        co_await m_keyring->remove(sessionKey());
}

QCoro::Task<void> EmbeddedAuthService::restoreSession() {
    if (!m_keyring || currentUser())
        co_return;
    const auto secret = co_await m_keyring->read(sessionKey());
    // The user may have signed in while the keyring was read; that session wins over the kept one.
    if (!secret || currentUser())
        co_return;
    const QString hash = secretHash(*secret);
    auto session = m_store->findSession(hash);
    // When the database cannot be read, the secret and the row are both left in place, so a later
    // start can try again.
    if (!session) {
        qWarning("auth: %s", qPrintable(session.error().message));
        co_return;
    }
    std::optional<AccountRecord> account;
    // A row alone is not enough: a disabled account does not come back through a kept session
    // either.
    if (session->has_value()) {
        auto found = m_store->findByUid((*session)->uid);
        if (found && found->has_value() && !(*found)->disabled)
            account = **found;
    }
    if (!account) {
        // A secret that no longer opens an account is of no further use.
        m_store->removeSession(hash);
        co_await m_keyring->remove(sessionKey());
        co_return;
    }
    // The session goes on under the same secret and row, so startSession is not used: it would
    // make new ones and move the last sign-in.
    m_sessionHash = hash;
    // The time of the original sign-in, not of the restore. Otherwise each start of the program
    // would count as a recent login for checkRecentLogin.
    m_authTime = (*session)->signedInAt;
    publishUserAndToken(userFromAccount(*account), nowMs());
}

// Checks the password under a turn for the account, counts a wrong one towards a lock, and starts
// the session on a right one. The turn stays in scope to the end, so the next guess waits for the
// session start too.
QCoro::Task<core::Result<AuthUser>>
EmbeddedAuthService::signInWithEmailAndPassword(QString email, QString password) {
    using R = core::Result<AuthUser>;
    if (auto s = checkEmail(email); !s)
        co_return R(s.error());
    const auto wrong =
        failure(errors::invalidCredential(), QStringLiteral("email o password non corretti"));
    auto found = m_store->findByEmail(email);
    if (!found)
        co_return R(found.error());
    if (!found->has_value()) {
        // As long as a wrong password, so that timing tells no address apart.
        // A check that could not run is said as such, as for a known one.
        if (auto checked = co_await checkAgainstDummy(password); !checked)
            co_return R(checked.error());
        co_return R(wrong);
    }
    // Guesses on one account are checked one after the other: each sees the
    // failures (and the lock) of those before it, and the account as they
    // left it. (The awaiter is named: g++ 12 destroys such temporaries twice.)
    AccountTurns::Awaiter myTurn = m_signInTurns.take((*found)->uid);
    const AccountTurns::Turn turn = co_await myTurn;
    // The account is read again because a wait for the turn may have been long enough for it to be
    // changed or deleted.
    auto current = m_store->findByUid((*found)->uid);
    if (!current)
        co_return R(current.error());
    if (!current->has_value())
        co_return R(wrong);
    const AccountRecord account = **current;
    auto locked = m_store->lockedUntil(account.uid);
    if (!locked)
        co_return R(locked.error());
    // Tested before the password: during a lock even the right one is refused, and no time is
    // spent on hashing.
    if (nowMs() < *locked)
        co_return R(failure(errors::tooManyRequests(),
                            QStringLiteral("troppi tentativi non riusciti, riprova più tardi")));

    // A check that could not run (no thread, no memory) is no wrong guess:
    // it is said as what it is and counts for nothing.
    const core::Result<bool> matches = co_await verifyPasswordAsync(account.passwordHash, password);
    if (!matches)
        co_return R(matches.error());
    // Taken after the password check, which can be slow, so the failure, the lock and the session
    // are dated from its end.
    const qint64 now = nowMs();
    if (!*matches) {
        // One transaction: the count and the lock it may start go together.
        const core::Status counted = m_store->transaction([&]() -> core::Status {
            auto count = m_store->recordFailedSignIn(account.uid, now, kFailedSignInWindowMs);
            if (!count)
                return count.error();
            // Below kMaxFailedSignIns the failure is just counted. On reaching it the lock starts
            // and the count is cleared, so that after the lock the account has its full number of
            // tries again.
            if (*count < kMaxFailedSignIns)
                return {};
            if (auto s = m_store->setLockedUntil(account.uid, now + kLockMs); !s)
                return s;
            return m_store->clearFailedSignIns(account.uid);
        });
        if (!counted)
            co_return R(counted.error());
        // The guess that starts the lock still answers as a wrong password; the next one meets
        // too-many-requests.
        co_return R(wrong);
    }
    // Tested after the password, so that only someone who knows it learns that the account is
    // disabled.
    if (account.disabled)
        co_return R(
            failure(errors::userDisabled(), QStringLiteral("questo account è stato disabilitato")));
    m_store->clearFailedSignIns(account.uid);
    // If the sign-in time cannot be stored, the sign-in fails here, before a session exists.
    if (auto s = m_store->setLastSignIn(account.uid, now); !s)
        co_return R(s.error());
    co_await startSession(account, now);
    co_return R(*currentUser());
}

// Spends the work of a password check on a hash that belongs to no account. Whether the password
// matched is ignored; the status says only whether the check could run.
QCoro::Task<core::Status> EmbeddedAuthService::checkAgainstDummy(QString password) {
    if (m_dummyHash.isEmpty()) {
        // Made on first use and kept, at the same cost as the hashes of new accounts, since the
        // cost decides how long a check takes.
        auto made = co_await hashPasswordAsync(randomToken(24), m_options.hashCost);
        if (!made)
            co_return made.error();
        // Two sign-ins may both get here while the hash is being made. The first result is kept
        // and the second dropped.
        if (m_dummyHash.isEmpty())
            m_dummyHash = *made;
    }
    auto checked = co_await verifyPasswordAsync(m_dummyHash, password);
    if (!checked)
        co_return checked.error();
    co_return core::Status();
}

QCoro::Task<core::Result<AuthUser>>
EmbeddedAuthService::createUserWithEmailAndPassword(QString email, QString password) {
    using R = core::Result<AuthUser>;
    if (auto s = checkEmail(email); !s)
        co_return R(s.error());
    if (auto s = checkPasswordStrength(password); !s)
        co_return R(s.error());
    // Looked up before the hash is made, so that a taken address does not cost the slow hashing.
    auto existing = m_store->findByEmail(email);
    if (!existing)
        co_return R(existing.error());
    if (existing->has_value())
        co_return R(failure(errors::emailAlreadyInUse(),
                            QStringLiteral("questa email è già usata da un altro account")));
    auto hash = co_await hashPasswordAsync(password, m_options.hashCost);
    if (!hash)
        co_return R(hash.error());
    const qint64 now = nowMs();
    AccountRecord account;
    account.uid = newAccountUid();
    // Stored in normalized form, the same that updateEmail and verifyBeforeUpdateEmail use.
    account.email = normalizedEmail(email);
    account.passwordHash = *hash;
    account.createdAt = now;
    // Creating an account signs it in, so both times start out equal.
    account.lastSignInAt = now;
    if (auto s = m_store->insert(account); !s)
        co_return R(s.error());
    co_await startSession(account, now);
    co_return R(*currentUser());
}

// What is in memory is cleared and published before the first suspension, so listeners see the
// sign-out at once, and a startSession still waiting for the keyring finds no user and takes its
// secret back out.
QCoro::Task<void> EmbeddedAuthService::signOut() {
    m_token.clear();
    m_tokenExpiry = 0;
    m_authTime = 0;
    publish(std::nullopt, true);
    co_await dropSession();
}

QCoro::Task<core::Status> EmbeddedAuthService::sendPasswordResetEmail(QString email) {
    if (auto s = checkEmail(email); !s)
        co_return s;
    auto found = m_store->findByEmail(email);
    if (!found)
        co_return found.error();
    // An unknown address answers as a known one: the reply tells nobody
    // which addresses have an account.
    if (!found->has_value())
        co_return core::Status();
    // This stores an entry and sends nothing itself. The recipient is the address in the account,
    // not the one typed. The empty string is the place of a new address, which a password reset
    // does not have.
    auto entry = m_store->addToOutbox(ActionKind::PasswordReset, (*found)->uid, (*found)->email,
                                      QString(), nowMs());
    if (!entry)
        co_return entry.error();
    co_return core::Status();
}

core::Status EmbeddedAuthService::checkRecentLogin() const {
    // A login exactly kRecentLoginMs old still passes. With nobody signed in m_authTime is 0 and
    // the login would look very old, so callers test currentUser first to give the fitting error.
    if (nowMs() - m_authTime > kRecentLoginMs)
        return failure(
            errors::requiresRecentLogin(),
            QStringLiteral("è passato troppo tempo dall'ultimo accesso, accedi di nuovo"));
    return {};
}

// Changes the address without a link, where the options allow it. The cheap tests come first;
// freshAccount is last because it may sign the user out.
QCoro::Task<core::Status> EmbeddedAuthService::updateEmail(QString newEmail) {
    if (!currentUser())
        co_return noCurrentUser();
    if (!m_options.allowDirectEmailChange)
        co_return failure(errors::operationNotAllowed(),
                          QStringLiteral("il cambio diretto dell'email non è consentito"));
    if (auto s = checkEmail(newEmail); !s)
        co_return s;
    if (auto s = checkRecentLogin(); !s)
        co_return s;
    auto account = co_await freshAccount();
    if (!account)
        co_return account.error();
    // The new address starts as unverified, whatever the old one was.
    if (auto s = m_store->setEmail(account->uid, newEmail, false, nowMs()); !s)
        co_return s;
    // The same changes are made on the copy in memory, which saves reading the row again. A new
    // token is needed with them, since email and email_verified are among its claims.
    AccountRecord changed = account.value();
    changed.email = normalizedEmail(newEmail);
    changed.emailVerified = false;
    publishUserAndToken(userFromAccount(changed), nowMs());
    co_return core::Status();
}

QCoro::Task<core::Status> EmbeddedAuthService::verifyBeforeUpdateEmail(QString newEmail) {
    if (!currentUser())
        co_return noCurrentUser();
    if (auto s = checkEmail(newEmail); !s)
        co_return s;
    if (auto s = checkRecentLogin(); !s)
        co_return s;
    auto account = co_await freshAccount();
    if (!account)
        co_return account.error();
    auto other = m_store->findByEmail(newEmail);
    if (!other)
        co_return other.error();
    // The account's own address is let through, so a user can confirm the one they already have.
    if (other->has_value() && (*other)->uid != account->uid)
        co_return failure(errors::emailAlreadyInUse(),
                          QStringLiteral("questa email è già usata da un altro account"));
    // The new address appears twice: as the recipient, so that following the link proves the
    // mailbox is theirs, and as the value to set. The account itself stays unchanged until the
    // code is applied.
    auto entry =
        m_store->addToOutbox(ActionKind::VerifyAndChangeEmail, account->uid,
                             normalizedEmail(newEmail), normalizedEmail(newEmail), nowMs());
    if (!entry)
        co_return entry.error();
    co_return core::Status();
}

QCoro::Task<core::Status> EmbeddedAuthService::updatePassword(QString newPassword) {
    if (!currentUser())
        co_return noCurrentUser();
    if (auto s = checkRecentLogin(); !s)
        co_return s;
    if (auto s = checkPasswordStrength(newPassword); !s)
        co_return s;
    // Copied before the hashing suspends: by the time it ends, someone else may be signed in, and
    // the password must still go to the account that asked.
    const QString uid = currentUser()->uid;
    auto hash = co_await hashPasswordAsync(newPassword, m_options.hashCost);
    if (!hash)
        co_return hash.error();
    // The other sessions of the account end with the old password.
    co_return m_store->transaction([&]() -> core::Status {
        // Both steps share a transaction, so a new password does not take hold while the other
        // sessions stay open. m_sessionHash names the session to keep, the one that made the
        // change.
        if (auto s = m_store->setPasswordHash(uid, *hash, nowMs()); !s)
            return s;
        return m_store->removeSessionsOf(uid, m_sessionHash);
    });
}

QCoro::Task<core::Status> EmbeddedAuthService::sendEmailVerification() {
    if (!currentUser())
        co_return noCurrentUser();
    auto account = co_await freshAccount();
    if (!account)
        co_return account.error();
    auto entry = m_store->addToOutbox(ActionKind::VerifyEmail, account->uid, account->email,
                                      QString(), nowMs());
    if (!entry)
        co_return entry.error();
    co_return core::Status();
}

// Reads the signed-in account from the database, where another process may have changed it. A
// missing or disabled account ends the session here, so callers just pass the error on. A read
// error leaves the user signed in.
QCoro::Task<core::Result<AccountRecord>> EmbeddedAuthService::freshAccount() {
    using R = core::Result<AccountRecord>;
    const auto user = currentUser();
    if (!user)
        co_return R(noCurrentUser());
    auto found = m_store->findByUid(user->uid);
    if (!found)
        co_return R(found.error());
    if (!found->has_value()) {
        co_await signOut();
        co_return R(failure(errors::userNotFound(), QStringLiteral("l'account non esiste più")));
    }
    if ((*found)->disabled) {
        co_await signOut();
        co_return R(
            failure(errors::userDisabled(), QStringLiteral("questo account è stato disabilitato")));
    }
    co_return R(**found);
}

// Has three answers: true when the row of this session is gone, false when it is still there, and
// nothing when no session was stored or the database could not be read. idToken signs out only on
// true.
std::optional<bool> EmbeddedAuthService::sessionEndedElsewhere() const {
    if (m_sessionHash.isEmpty())
        return std::nullopt;
    auto session = m_store->findSession(m_sessionHash);
    if (!session) {
        // Unreadable now: the session goes on, the next renewal asks again.
        qWarning("auth: %s", qPrintable(session.error().message));
        return std::nullopt;
    }
    return !session->has_value();
}

QCoro::Task<core::Status> EmbeddedAuthService::reload() {
    auto account = co_await freshAccount();
    if (!account)
        co_return account.error();
    // The token stays as it is, so idTokenChanges is told only when the account is another one.
    publish(userFromAccount(*account), false);
    co_return core::Status();
}

QCoro::Task<core::Result<QString>> EmbeddedAuthService::idToken(bool forceRefresh) {
    using R = core::Result<QString>;
    if (!currentUser())
        co_return R(noCurrentUser());
    const qint64 now = nowMs();
    // While the cached token is valid the database is not asked. A session ended by another
    // process, or a disabled account, is therefore noticed here at the next renewal, or at once
    // with forceRefresh.
    if (!forceRefresh && !m_token.isEmpty() && now < m_tokenExpiry)
        co_return R(m_token);
    auto account = co_await freshAccount();
    if (!account)
        co_return R(account.error());
    if (auto ended = sessionEndedElsewhere(); ended.has_value() && *ended) {
        co_await signOut();
        co_return R(failure(errors::userTokenExpired(),
                            QStringLiteral("la sessione è terminata, accedi di nuovo")));
    }
    // m_authTime is left alone: the new token has a later iat and exp but the auth_time of the
    // original sign-in, so renewing does not count as a recent login.
    publishUserAndToken(userFromAccount(*account), now);
    co_return R(m_token);
}

// Redeems the code of an e-mailed link, whether or not somebody is signed in. It does not sign
// anyone in.
QCoro::Task<core::Result<AppliedAction>> EmbeddedAuthService::applyActionCode(QString code,
                                                                              QString newPassword) {
    using R = core::Result<AppliedAction>;
    auto found = m_store->findCode(code);
    if (!found)
        co_return R(found.error());
    QString hash;
    // The code is looked up first because a password reset needs its hash ready beforehand:
    // hashing suspends, while the step that applies the code does not. For other kinds, and for an
    // unknown code, the hash stays empty and newPassword is ignored.
    if (found->has_value() && (*found)->kind == ActionKind::PasswordReset) {
        if (auto s = checkPasswordStrength(newPassword); !s)
            co_return R(s.error());
        auto made = co_await hashPasswordAsync(newPassword, m_options.hashCost);
        if (!made)
            co_return R(made.error());
        hash = *made;
    }
    // The qualification is needed: a plain applyActionCode would find this method instead of the
    // free function. It gets the code itself, not the entry found above, and its result is the
    // answer.
    auto applied = auth::applyActionCode(*m_store, code, hash, nowMs());
    // When the code concerned the signed-in account, its row is read again and published, so a
    // newly verified or changed address shows without a reload. A failed read is passed over, as
    // the action itself has been applied.
    if (applied && currentUser() && currentUser()->uid == applied->entry.uid) {
        if (auto account = m_store->findByUid(applied->entry.uid); account && account->has_value())
            publish(userFromAccount(**account), false);
    }
    co_return applied;
}

} // namespace orv::auth
