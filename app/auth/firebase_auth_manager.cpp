/*
 * Holds the sign-in service of the process, wraps its account as the application's user, and runs
 * sign-in, sign-out, password reset and e-mail changes on it. A sign-in goes to the service first,
 * then through maybeCreateUser for the users document, and returns the wrapper without storing it
 * as current user. An e-mail change either copies the address into the document at once or leaves
 * a pending entry, which a subscription to the service's user changes settles later. Page pointers
 * are guarded because a page can be destroyed while a coroutine is suspended.
 */
#include "auth/firebase_auth_manager.h"

#include "app_state/app_locale.h"
#include "backend/firestore.h"
#include "backend/schema/users_record.h"
#include "platform/ui/messages.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace orv {

namespace {

// The function-local static is built at first use, so the slot does not depend on the
// initialization order of other globals. It holds null until setAuthService fills it.
std::shared_ptr<auth::AuthService> &serviceSlot() {
    static std::shared_ptr<auth::AuthService> service;
    return service;
}

core::Error noService() {
    return core::Error{auth::errors::internalError(),
                       QStringLiteral("nessun servizio di accesso disponibile")};
}

std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Replaces the message on show with the text for a refusal of the service.
void showAuthError(const QPointer<QWidget> &page, const core::Error &error) {
    if (!page)
        return;
    ui::hideCurrentMessage(page);
    ui::showMessage(page, messaggioErroreAuth(error.code, nonEmpty(error.message)));
}

bool sameEmail(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

db::Map emailData(const QString &email) {
    return createUsersRecordData({.email = email});
}

// The users document of an account whose e-mail change was confirmed.
QCoro::Task<void> writeConfirmedEmail(QString uid, QString email) {
    // onUserChanged does not wait for this coroutine, so uid and email are taken by value: its
    // frame keeps them after the caller has returned. A refused write has nobody to go back to and
    // is logged.
    if (!hasFirestore())
        co_return;
    const db::DocumentReference reference = UsersRecord::collection().doc(uid);
    const db::Map data = emailData(email);
    const core::Status written = co_await firestore().update(reference, data);
    if (!written.ok())
        qWarning().noquote() << QStringLiteral("updateEmail: email confermata ma doc utente "
                                               "non aggiornato (") +
                                    written.error().code + QStringLiteral("): ") + uid;
}

} // namespace

std::shared_ptr<auth::AuthService> authService() {
    return serviceSlot();
}

void setAuthService(std::shared_ptr<auth::AuthService> service) {
    serviceSlot() = std::move(service);
}

// --- OrvantoFirebaseUser -----------------------------------------------------

OrvantoFirebaseUser::OrvantoFirebaseUser(auth::MaybeUser user)
    : m_user(std::move(user)) {}

BaseAuthUserPtr OrvantoFirebaseUser::fromUserCredential(const auth::AuthUser &user) {
    return std::make_shared<OrvantoFirebaseUser>(user);
}

// The wrapper is non-null even without an account, so callers must ask loggedIn() rather than test
// the pointer.
BaseAuthUserPtr OrvantoFirebaseUser::fromFirebaseUser(const auth::MaybeUser &user) {
    return std::make_shared<OrvantoFirebaseUser>(user);
}

AuthUserInfo OrvantoFirebaseUser::authUserInfo() const {
    AuthUserInfo info;
    if (!m_user)
        return info;
    info.uid = nonEmpty(m_user->uid);
    info.email = nonEmpty(m_user->email);
    info.displayName = nonEmpty(m_user->displayName);
    info.photoUrl = nonEmpty(m_user->photoUrl);
    return info;
}

QCoro::Task<core::Result<EmailChange>> OrvantoFirebaseUser::updateEmail(QString email) {
    using R = core::Result<EmailChange>;
    const std::shared_ptr<auth::AuthService> service = authService();
    if (!service)
        co_return R(noService());
    if (!m_user)
        co_return R::failure(auth::errors::noCurrentUser(), QStringLiteral("nessun utente"));
    const core::Status direct = co_await service->updateEmail(email);
    if (direct.ok())
        co_return R(EmailChange::changed);
    // Reached after any refusal, whose error is dropped: if the direct change fails with
    // requires-recent-login but the link goes out, the result is verificationSent. Only when both
    // ways fail does the caller get an error, and it is the link's.
    const core::Status link = co_await service->verifyBeforeUpdateEmail(email);
    if (!link.ok())
        co_return R(link.error());
    co_return R(EmailChange::verificationSent);
}

QCoro::Task<core::Status> OrvantoFirebaseUser::sendEmailVerification() {
    if (!m_user)
        co_return core::Status();
    const std::shared_ptr<auth::AuthService> service = authService();
    if (!service)
        co_return core::Status(noService());
    co_return co_await service->sendEmailVerification();
}

// --- FirebaseAuthManager -----------------------------------------------------

FirebaseAuthManager &authManager() {
    static FirebaseAuthManager manager;
    return manager;
}

QCoro::Task<BaseAuthUserPtr> FirebaseAuthManager::signInWithEmail(QWidget *context, QString email,
                                                                  QString password) {
    QPointer<QWidget> page(context);
    const std::shared_ptr<auth::AuthService> service = authService();
    if (!service) {
        showAuthError(page, noService());
        co_return BaseAuthUserPtr();
    }
    const core::Result<auth::AuthUser> signedIn =
        co_await service->signInWithEmailAndPassword(email.trimmed(), password);
    if (!signedIn.ok()) {
        showAuthError(page, signedIn.error());
        co_return BaseAuthUserPtr();
    }
    const auth::AuthUser user = signedIn.value();
    // A failed document step is logged but does not undo the sign-in: the service has already
    // accepted the account, so the caller still gets a user. The service's current account is
    // passed along to fill an e-mail or display name missing from the credential.
    const core::Status created = co_await maybeCreateUser(user, service->currentUser());
    if (!created.ok())
        qWarning().noquote() << QStringLiteral("signInWithEmail: doc utente non disponibile (") +
                                    created.error().code + QStringLiteral("): ") +
                                    created.error().message;
    co_return OrvantoFirebaseUser::fromUserCredential(user);
}

QCoro::Task<void> FirebaseAuthManager::signOut() {
    if (const std::shared_ptr<auth::AuthService> service = authService())
        co_await service->signOut();
}

QCoro::Task<core::Status> FirebaseAuthManager::sendEmailVerification() {
    const BaseAuthUserPtr user = currentUser();
    if (!user)
        co_return core::Status();
    const core::Status sent = co_await user->sendEmailVerification();
    if (!sent.ok())
        qWarning().noquote() << QStringLiteral("sendEmailVerification: ") + sent.error().code +
                                    QStringLiteral(": ") + sent.error().message;
    co_return sent;
}

QCoro::Task<void> FirebaseAuthManager::resetPassword(QString email, QWidget *context) {
    QPointer<QWidget> page(context);
    const std::shared_ptr<auth::AuthService> service = authService();
    // Starts as the no-service failure and is overwritten by the service's answer, so both cases
    // share the error path below.
    core::Status sent = core::Status(noService());
    if (service)
        sent = co_await service->sendPasswordResetEmail(email);
    if (!sent.ok()) {
        showAuthError(page, sent.error());
        co_return;
    }
    if (page)
        ui::showMessage(page, QStringLiteral("Email di ripristino inviata"));
}

QCoro::Task<core::Status> FirebaseAuthManager::updateEmail(QString email, QWidget *context) {
    QPointer<QWidget> page(context);
    if (!loggedIn()) {
        qWarning().noquote() << QStringLiteral(
            "Error: update email attempted with no logged in user!");
        co_return core::Status::failure(auth::errors::noCurrentUser());
    }
    // Both values are taken before the await: the shared pointer keeps the user object alive while
    // its coroutine runs, and the uid still names the account that asked if somebody else signs in
    // meanwhile.
    const BaseAuthUserPtr user = currentUser();
    const QString uid = currentUserUid();
    const core::Result<EmailChange> change = co_await user->updateEmail(email);
    if (!change.ok()) {
        if (page && change.error().code == auth::errors::requiresRecentLogin()) {
            ui::hideCurrentMessage(page);
            ui::showMessage(page, QStringLiteral("Too long since most recent sign in. Sign in "
                                                 "again before updating your email."));
        }
        co_return core::Status(change.error());
    }
    if (change.value() == EmailChange::verificationSent) {
        // The account keeps its e-mail until the link is followed: the users
        // document must not claim the new address before that.
        watchPendingEmail(uid, email);
        co_return core::Status();
    }
    // The change is already in force, so an older link request of this account must no longer be
    // awaited. The status returned below is that of the document write: a failure there does not
    // mean that the sign-in e-mail stayed the same.
    dropPendingEmail(uid);
    const core::Status written = co_await updateUserDocument(email);
    if (!written.ok())
        qWarning().noquote() << QStringLiteral("updateEmail: doc utente non aggiornato (") +
                                    written.error().code + QStringLiteral("): ") +
                                    written.error().message;
    co_return written;
}

QList<std::pair<QString, QString>> FirebaseAuthManager::pendingEmailChanges() const {
    return m_pendingEmails;
}

void FirebaseAuthManager::resetForTesting() {
    m_userChanges.reset();
    m_watchedService.reset();
    m_pendingEmails.clear();
}

void FirebaseAuthManager::watchPendingEmail(const QString &uid, const QString &email) {
    // Keeps one entry per account: a second request replaces the first, so the latest address is
    // the one awaited. The entry is added before subscribing, so an event delivered during the
    // subscription would find it.
    dropPendingEmail(uid);
    m_pendingEmails.append({uid, email});
    const std::shared_ptr<auth::AuthService> service = authService();
    if (!service)
        return;
    // A running subscription on the same service also serves the new entry. After a change of
    // service the weak pointer no longer matches, and the assignment below replaces the old
    // subscription with one on the new service.
    if (m_userChanges.active() && m_watchedService.lock() == service)
        return;
    m_watchedService = service;
    m_userChanges =
        service->userChanges().subscribe([this](const auth::MaybeUser &u) { onUserChanged(u); });
}

void FirebaseAuthManager::dropPendingEmail(const QString &uid) {
    m_pendingEmails.removeIf([&](const auto &p) { return p.first == uid; });
}

void FirebaseAuthManager::onUserChanged(const auth::MaybeUser &user) {
    if (!user)
        return;
    for (qsizetype i = 0; i < m_pendingEmails.size(); ++i) {
        // Copied out of the list, since removeAt below destroys the entry that a reference would
        // point to.
        const auto [uid, email] = m_pendingEmails.at(i);
        // The event must be for the same account and already carry the awaited address, compared
        // without regard to case and outer blanks. Other changes of the account, such as a new
        // display name, leave the entry waiting.
        if (uid != user->uid || !sameEmail(user->email, email))
            continue;
        // Removed before the write, so a repeated event does not write again. Discarding the
        // returned task does not stop it: QCoro tasks start at once and run on by themselves.
        m_pendingEmails.removeAt(i);
        writeConfirmedEmail(uid, email);
        return;
    }
}

} // namespace orv
