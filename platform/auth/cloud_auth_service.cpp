/*
 * Signs users in with e-mail and password over the Identity Toolkit and Secure Token REST
 * endpoints and keeps their session going. An operation that needs the network fixes one deadline,
 * builds a request and goes through send, which turns the HTTP reply into a JSON object or an
 * error. Replies that carry tokens end in adoptTokens, which looks the account up and publishes it
 * to the streams of the base class. Requests made for the signed-in account first get a token from
 * idTokenBy, which refreshes an expired one. The tokens and session times are shared by these
 * coroutines and can change across a co_await.
 */
#include "platform/auth/cloud_auth_service.h"

#include "platform/core/clock.h"
#include "platform/net/bounded_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>

#include <algorithm>

namespace orv::auth {

namespace {

// The sign-in time of an ID token (its "auth_time", in seconds), 0 if unknown.
qint64 authTimeOf(const QString &idToken) {
    // A JWT is header.payload.signature, so the claims are the second part. With fewer than two
    // parts there is nothing to decode. A payload that is not JSON becomes an empty object, whose
    // missing auth_time reads as 0 too.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    // JWT parts use the URL-safe alphabet, with '-' and '_', and drop the '=' padding, which the
    // default decoding does not expect.
    const QByteArray payload = QByteArray::fromBase64(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("auth_time")).toInteger();
}

qint64 nowMs() {
    return core::clock().now().toMSecsSinceEpoch();
}

// Our messages for the codes a user can meet; the service's text otherwise.
QString messageFor(const QString &code) {
    static const QHash<QString, QString> texts = {
        {errors::invalidCredential(), QStringLiteral("email o password non corretti")},
        {errors::emailAlreadyInUse(),
         QStringLiteral("questa email è già usata da un altro account")},
        {errors::invalidEmail(), QStringLiteral("l'indirizzo email non è valido")},
        {errors::weakPassword(), QStringLiteral("la password deve avere almeno 6 caratteri")},
        {errors::userDisabled(), QStringLiteral("questo account è stato disabilitato")},
        {errors::tooManyRequests(),
         QStringLiteral("troppi tentativi non riusciti, riprova più tardi")},
        {errors::requiresRecentLogin(),
         QStringLiteral("è passato troppo tempo dall'ultimo accesso, accedi di nuovo")},
        {errors::operationNotAllowed(), QStringLiteral("operazione non consentita")},
        {errors::networkRequestFailed(), QStringLiteral("connessione al servizio non riuscita")},
    };
    // A code without a text here, such as user-not-found, gives an empty string. errorFromService
    // takes that as the sign to show the service's own text.
    return texts.value(code);
}

// These codes mean that the session itself cannot go on, as opposed to one request that failed.
// dropIfSessionGone signs out on them and restoreSession forgets the kept token. A network failure
// must not join them, or a moment offline would end the session.
bool isSessionError(const QString &code) {
    return code == errors::userTokenExpired() || code == errors::userNotFound() ||
           code == errors::userDisabled();
}

// The service's tokens live an hour; anything beyond a day is not a reply of it.
constexpr qint64 kMaxTokenSeconds = 24 * 60 * 60;

core::Error badReply() {
    return core::Error{errors::internalError(), QStringLiteral("risposta non valida del servizio")};
}

core::Error noCurrentUser() {
    return core::Error{errors::noCurrentUser(), QStringLiteral("nessun utente connesso")};
}

// Builds the account from one entry of the lookup reply. Absent fields become empty strings or
// false, so an entry without localId gives an empty uid, which lookup then refuses.
AuthUser userFromLookup(const QJsonObject &u) {
    AuthUser user;
    user.uid = u.value(QStringLiteral("localId")).toString();
    user.email = u.value(QStringLiteral("email")).toString();
    user.displayName = u.value(QStringLiteral("displayName")).toString();
    user.photoUrl = u.value(QStringLiteral("photoUrl")).toString();
    user.phoneNumber = u.value(QStringLiteral("phoneNumber")).toString();
    user.emailVerified = u.value(QStringLiteral("emailVerified")).toBool();
    bool ok = false;
    // This time comes as a decimal string of milliseconds, not as a JSON number. When it is absent
    // or not numeric, lastSignInTime stays invalid instead of showing 1970.
    const qint64 lastLogin = u.value(QStringLiteral("lastLoginAt")).toString().toLongLong(&ok);
    if (ok)
        user.lastSignInTime = QDateTime::fromMSecsSinceEpoch(lastLogin, Qt::UTC);
    for (const QJsonValue &p : u.value(QStringLiteral("providerUserInfo")).toArray()) {
        const QJsonObject info = p.toObject();
        user.providers.append(ProviderInfo{info.value(QStringLiteral("providerId")).toString(),
                                           info.value(QStringLiteral("rawId")).toString(),
                                           info.value(QStringLiteral("email")).toString()});
    }
    return user;
}

} // namespace

CloudAuthService::CloudAuthService(CloudAuthOptions options, std::shared_ptr<Keyring> keyring)
    : m_options(std::move(options))
    , m_keyring(std::move(keyring)) {}

CloudAuthService::~CloudAuthService() = default;

core::Error CloudAuthService::errorFromService(const QString &serviceMessage) {
    // Several service names share one code. INVALID_PASSWORD and EMAIL_NOT_FOUND both become
    // invalid-credential, so neither the code nor its message tells a wrong password from an
    // unknown address.
    static const QHash<QString, QString> codes = {
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), errors::invalidCredential()},
        {QStringLiteral("INVALID_PASSWORD"), errors::invalidCredential()},
        {QStringLiteral("EMAIL_NOT_FOUND"), errors::invalidCredential()},
        {QStringLiteral("EMAIL_EXISTS"), errors::emailAlreadyInUse()},
        {QStringLiteral("INVALID_EMAIL"), errors::invalidEmail()},
        {QStringLiteral("MISSING_EMAIL"), errors::invalidEmail()},
        {QStringLiteral("WEAK_PASSWORD"), errors::weakPassword()},
        {QStringLiteral("MISSING_PASSWORD"), errors::weakPassword()},
        {QStringLiteral("USER_DISABLED"), errors::userDisabled()},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), errors::tooManyRequests()},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), errors::requiresRecentLogin()},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), errors::operationNotAllowed()},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), errors::operationNotAllowed()},
        {QStringLiteral("USER_NOT_FOUND"), errors::userNotFound()},
        {QStringLiteral("TOKEN_EXPIRED"), errors::userTokenExpired()},
        {QStringLiteral("INVALID_ID_TOKEN"), errors::userTokenExpired()},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), errors::userTokenExpired()},
        {QStringLiteral("INVALID_OOB_CODE"), errors::invalidActionCode()},
        {QStringLiteral("EXPIRED_OOB_CODE"), errors::invalidActionCode()},
    };
    // What follows the first colon is detail: "WEAK_PASSWORD : Password should be..." is cut to
    // "WEAK_PASSWORD " and trimmed to the key of the table. Without the trim the trailing space
    // would make the lookup miss. A text with no colon is used whole.
    const QString name = serviceMessage.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString code = codes.value(name);
    // A name that the table lacks becomes an internal error, with the service's full text kept as
    // the message so that the cause can still be read.
    if (code.isEmpty())
        return core::Error{errors::internalError(), serviceMessage};
    return core::Error{code, messageFor(code).isEmpty() ? serviceMessage : messageFor(code)};
}

// The method follows the colon in the path: "lookup" gives /v1/accounts:lookup. The emulator
// speaks plain HTTP and takes the real host name as the first part of the path, so one host and
// port serve both this endpoint and that of tokenUrl.
QUrl CloudAuthService::accountsUrl(const QString &method) const {
    const QString base = m_options.emulatorHostPort.isEmpty()
                             ? QStringLiteral("https://identitytoolkit.googleapis.com")
                             : QStringLiteral("http://%1/identitytoolkit.googleapis.com")
                                   .arg(m_options.emulatorHostPort);
    QUrl url(base + QStringLiteral("/v1/accounts:") + method);
    url.setQuery(QUrlQuery{{QStringLiteral("key"), m_options.apiKey}});
    return url;
}

QUrl CloudAuthService::tokenUrl() const {
    const QString base = m_options.emulatorHostPort.isEmpty()
                             ? QStringLiteral("https://securetoken.googleapis.com")
                             : QStringLiteral("http://%1/securetoken.googleapis.com")
                                   .arg(m_options.emulatorHostPort);
    QUrl url(base + QStringLiteral("/v1/token"));
    url.setQuery(QUrlQuery{{QStringLiteral("key"), m_options.apiKey}});
    return url;
}

// The emulator address and the API key are both in the name, so a session of the emulator and one
// of the real service, or of two keys, do not overwrite each other. A change of this format would
// leave the sessions already kept unfound.
QString CloudAuthService::keyringKey() const {
    return QStringLiteral("cloud-session:%1:%2").arg(m_options.emulatorHostPort, m_options.apiKey);
}

// An absolute time lets several requests share one allowance. With a timeout of 30 s, a token
// refresh that takes 12 s leaves 18 s to the request after it.
qint64 CloudAuthService::deadlineFromNow() const {
    return nowMs() + m_options.timeout.count();
}

// Posts the body and reduces what comes back to a JSON object or an error, testing from the
// transport inwards: end of the wait, HTTP status, JSON, then the service's own error. The
// parameters are taken by value because the coroutine goes on after the caller's temporaries are
// gone.
QCoro::Task<core::Result<QJsonObject>>
CloudAuthService::send(QUrl url, QByteArray body, QByteArray contentType, qint64 deadline) {
    using R = core::Result<QJsonObject>;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // A redirect would carry the e-mail and password to another address.
    net::refuseRedirects(request);
    QPointer<QNetworkReply> reply = m_network.post(request, body);
    // Frees the reply on every way out of the coroutine. The QPointer turns null if the reply was
    // destroyed meanwhile, and deleteLater leaves the deletion to the event loop, since the reply
    // may still be in the middle of its own signal.
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    auto finished = net::awaitBoundedReply(reply, std::chrono::milliseconds(deadline - nowMs()));
    const net::ReplyEnd end = co_await std::move(finished);
    // This case returns before the code below touches reply, which may no longer point to
    // anything.
    if (end == net::ReplyEnd::Gone)
        co_return R::failure(errors::networkRequestFailed(),
                             messageFor(errors::networkRequestFailed()));
    if (end == net::ReplyEnd::TimedOut)
        co_return R::failure(errors::networkRequestFailed(),
                             QStringLiteral("il servizio non ha risposto in tempo"));
    if (end == net::ReplyEnd::TooLarge)
        co_return R::failure(errors::internalError(),
                             QStringLiteral("risposta del servizio troppo grande"));
    const QByteArray data = reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, as when the connection is refused. That is told
    // apart from an answer that makes no sense.
    if (!status.isValid())
        co_return R::failure(errors::networkRequestFailed(),
                             messageFor(errors::networkRequestFailed()));
    if (net::isRedirect(status.toInt()))
        co_return R::failure(
            errors::internalError(),
            QStringLiteral("il servizio ha risposto con un reindirizzamento (HTTP %1), non seguito")
                .arg(status.toInt()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        co_return R::failure(
            errors::internalError(),
            QStringLiteral("risposta non valida del servizio (HTTP %1)").arg(status.toInt()));
    const QJsonObject object = doc.object();
    // Success is exactly 200. An error reply is expected to hold error.message; a 503 without one
    // is passed on as "HTTP 503", which is no name in the table and so becomes an internal error
    // with that text.
    if (status.toInt() != 200) {
        const QString message = object.value(QStringLiteral("error"))
                                    .toObject()
                                    .value(QStringLiteral("message"))
                                    .toString();
        co_return R(errorFromService(
            message.isEmpty() ? QStringLiteral("HTTP %1").arg(status.toInt()) : message));
    }
    co_return R(object);
}

QCoro::Task<core::Result<QJsonObject>> CloudAuthService::accounts(QString method, QJsonObject body,
                                                                  qint64 deadline) {
    // This is a plain function that hands on the task of send. That works because send holds its
    // own copies of the URL and the body, which die here on return.
    return send(accountsUrl(method), QJsonDocument(body).toJson(QJsonDocument::Compact),
                QByteArrayLiteral("application/json"), deadline);
}

// Asks for the account behind m_idToken, so a new token must be stored there before the call.
// Besides the user it returns, it leaves the account's validSince in m_validSince, which
// adoptTokens and refresh read afterwards.
QCoro::Task<core::Result<AuthUser>> CloudAuthService::lookup(qint64 deadline) {
    using R = core::Result<AuthUser>;
    const QJsonObject body{{QStringLiteral("idToken"), m_idToken}};
    auto reply = co_await accounts(QStringLiteral("lookup"), body, deadline);
    if (!reply)
        co_return R(reply.error());
    const QJsonArray users = reply->value(QStringLiteral("users")).toArray();
    if (users.isEmpty())
        co_return R::failure(errors::userNotFound(), QStringLiteral("l'account non esiste più"));
    const AuthUser user = userFromLookup(users.first().toObject());
    // This is a decimal string as well, but in seconds, the unit of auth_time. When it is absent
    // or unreadable the value is 0, which ends no session in the check of refresh.
    m_validSince =
        users.first().toObject().value(QStringLiteral("validSince")).toString().toLongLong();
    // Without an id nobody could be told apart: not a user to sign in.
    if (user.uid.isEmpty())
        co_return R(badReply());
    co_return R(user);
}

// The common end of sign-in, sign-up, account changes and refresh. The lookup stands in the middle
// on purpose: the expiry, the refresh token and the published user change only after the account
// could be read.
QCoro::Task<core::Result<AuthUser>> CloudAuthService::adoptTokens(QString idToken,
                                                                  QString refreshToken,
                                                                  QString expiresIn,
                                                                  qint64 deadline) {
    using R = core::Result<AuthUser>;
    // A change that gives no new token leaves the current one in place.
    const bool newToken = !idToken.isEmpty();
    if (!newToken && m_idToken.isEmpty())
        co_return R::failure(errors::internalError(),
                             QStringLiteral("risposta del servizio senza token"));
    bool numeric = false;
    // The lifetime matters only with a new token. "3600" passes and "86400" is the largest
    // accepted; "0", "86401" and text are refused. The upper bound also keeps the multiplication
    // by 1000 below far from overflow.
    const qint64 expiresInSeconds = expiresIn.toLongLong(&numeric);
    if (newToken && (!numeric || expiresInSeconds <= 0 || expiresInSeconds > kMaxTokenSeconds))
        co_return R(badReply());
    // lookup sends m_idToken, so the new token has to go in first. The former one is kept here to
    // be put back if the lookup fails.
    const QString previousIdToken = m_idToken;
    if (newToken)
        m_idToken = idToken;
    auto user = co_await lookup(deadline);
    if (!user) {
        m_idToken = previousIdToken;
        co_return R(user.error());
    }
    // The larger of the two times is used because a password change made here moves validSince
    // too. Signed in at 1000 and changed at 2000, the new token may still say 1000; the session
    // then counts from 2000, and the test in refresh (2000 > 2000) lets it go on.
    if (newToken) {
        // The lifetime is in seconds and the clock in milliseconds: at 1,000,000 a lifetime of
        // 3600 gives 4,600,000.
        m_expiresAt = nowMs() + expiresInSeconds * 1000;
        // A refreshed token goes on with the session it refreshes; one given
        // for a password just typed starts a session valid now.
        if (!m_refreshing || m_sessionAuthTime == 0)
            m_sessionAuthTime = std::max(authTimeOf(idToken), m_validSince);
    }
    // An absent or unchanged refresh token skips the keyring, so a refresh that returns the same
    // one costs no write.
    if (!refreshToken.isEmpty() && refreshToken != m_refreshToken) {
        m_refreshToken = refreshToken;
        // A keyring that cannot keep it has said so itself.
        if (m_keyring)
            co_await m_keyring->write(keyringKey(), m_refreshToken);
    }
    publish(*user, newToken);
    co_return user;
}

// Picks the token fields out of a reply of the accounts endpoint and passes a failed reply on
// unchanged. An absent field becomes an empty string, which adoptTokens judges.
QCoro::Task<core::Result<AuthUser>> CloudAuthService::signInReply(core::Result<QJsonObject> reply,
                                                                  qint64 deadline) {
    using R = core::Result<AuthUser>;
    if (!reply)
        co_return R(reply.error());
    co_return co_await adoptTokens(reply->value(QStringLiteral("idToken")).toString(),
                                   reply->value(QStringLiteral("refreshToken")).toString(),
                                   reply->value(QStringLiteral("expiresIn")).toString(), deadline);
}

QCoro::Task<core::Result<AuthUser>> CloudAuthService::signInWithEmailAndPassword(QString email,
                                                                                 QString password) {
    const qint64 deadline = deadlineFromNow();
    // returnSecureToken asks for the tokens in the reply. Without them adoptTokens would have
    // nothing to adopt and, with nobody signed in, would report an error.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    auto reply = co_await accounts(QStringLiteral("signInWithPassword"), body, deadline);
    co_return co_await signInReply(std::move(reply), deadline);
}

QCoro::Task<core::Result<AuthUser>>
CloudAuthService::createUserWithEmailAndPassword(QString email, QString password) {
    // No sign-in request follows the creation: the reply to signUp carries tokens as that of
    // signInWithPassword does, and takes the same path.
    const qint64 deadline = deadlineFromNow();
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    auto reply = co_await accounts(QStringLiteral("signUp"), body, deadline);
    co_return co_await signInReply(std::move(reply), deadline);
}

// Clears the session in memory; the keyring is left to signOut. m_sessionAuthTime has to go back
// to 0, since adoptTokens reads 0 as no session yet and sets the time afresh.
void CloudAuthService::clearSession() {
    m_idToken.clear();
    m_refreshToken.clear();
    m_expiresAt = 0;
    m_sessionAuthTime = 0;
    m_validSince = 0;
}

QCoro::Task<void> CloudAuthService::signOut() {
    // This has to be read before clearSession empties the token.
    const bool kept = !m_refreshToken.isEmpty();
    clearSession();
    // Listeners learn of the sign-out before the keyring is awaited, so a slow keyring does not
    // hold it up.
    publish(std::nullopt, true);
    if (kept && m_keyring)
        co_await m_keyring->remove(keyringKey());
}

// Leaves the session alone for other errors. The error is taken by reference across a suspension,
// so the caller must await this at once, while its result still holds the error.
QCoro::Task<void> CloudAuthService::dropIfSessionGone(const core::Error &error) {
    if (isSessionError(error.code) && currentUser())
        co_await signOut();
}

// Trades the refresh token for a new ID token and lets adoptTokens look the account up. Then it
// compares the two session times: signed in at 1000, with the password changed elsewhere at 1500,
// 1500 > 1000 gives user-token-expired. It does not sign out itself; idTokenBy does so on such an
// error.
QCoro::Task<core::Status> CloudAuthService::refresh(qint64 deadline) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), m_refreshToken);
    // This endpoint takes a form instead of JSON, and its reply names the fields id_token,
    // refresh_token and expires_in, so signInReply cannot read it.
    auto reply = co_await send(tokenUrl(), form.toString(QUrl::FullyEncoded).toUtf8(),
                               QByteArrayLiteral("application/x-www-form-urlencoded"), deadline);
    if (!reply)
        co_return reply.error();
    // Tells adoptTokens to keep the sign-in time of the running session. It is cleared before the
    // result is tested, so that a failure does not leave it set for the next sign-in.
    m_refreshing = true;
    auto user =
        co_await adoptTokens(reply->value(QStringLiteral("id_token")).toString(),
                             reply->value(QStringLiteral("refresh_token")).toString(),
                             reply->value(QStringLiteral("expires_in")).toString(), deadline);
    m_refreshing = false;
    if (!user)
        co_return user.error();
    // Sessions older than a password change or reset elsewhere are over, also
    // where the service still refreshes their tokens.
    if (m_validSince > m_sessionAuthTime)
        co_return core::Status::failure(errors::userTokenExpired(),
                                        QStringLiteral("la sessione è stata chiusa altrove"));
    co_return core::Status();
}

QCoro::Task<void> CloudAuthService::restoreSession() {
    if (!m_keyring || currentUser())
        co_return;
    const auto token = co_await m_keyring->read(keyringKey());
    // Reading the keyring suspends, and somebody may sign in meanwhile. The kept token must not
    // replace theirs.
    if (!token || currentUser())
        co_return;
    m_refreshToken = *token;
    const core::Status status = co_await refresh(deadlineFromNow());
    if (!status) {
        m_refreshToken.clear();
        // The kept token is deleted only when the service refused the session. After a network
        // failure it stays in the keyring, for a later start to try again.
        if (isSessionError(status.errorCode()))
            co_await m_keyring->remove(keyringKey());
        else
            qWarning("auth: session not restored: %s", qPrintable(status.error().message));
    }
}

// Starts a deadline of its own. Operations that go on to another request call idTokenBy instead,
// so that the refresh and the request share one.
QCoro::Task<core::Result<QString>> CloudAuthService::idToken(bool forceRefresh) {
    return idTokenBy(forceRefresh, deadlineFromNow());
}

QCoro::Task<core::Result<QString>> CloudAuthService::idTokenBy(bool forceRefresh, qint64 deadline) {
    using R = core::Result<QString>;
    if (!currentUser())
        co_return R(noCurrentUser());
    // The expiry itself is excluded: at m_expiresAt the token is refreshed.
    if (!forceRefresh && nowMs() < m_expiresAt)
        co_return R(m_idToken);
    const core::Status status = co_await refresh(deadline);
    if (!status) {
        co_await dropIfSessionGone(status.error());
        co_return R(status.error());
    }
    co_return R(m_idToken);
}

// Works with nobody signed in: the address names the account, so no ID token is needed.
QCoro::Task<core::Status> CloudAuthService::sendPasswordResetEmail(QString email) {
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                           {QStringLiteral("email"), email}};
    auto reply = co_await accounts(QStringLiteral("sendOobCode"), body, deadlineFromNow());
    if (!reply)
        co_return reply.error();
    co_return core::Status();
}

QCoro::Task<core::Status> CloudAuthService::sendEmailVerification() {
    const qint64 deadline = deadlineFromNow();
    auto token = co_await idTokenBy(false, deadline);
    if (!token)
        co_return token.error();
    // The address is not sent, since the token already tells the service which account is meant.
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL")},
                           {QStringLiteral("idToken"), *token}};
    auto reply = co_await accounts(QStringLiteral("sendOobCode"), body, deadline);
    if (!reply)
        co_return reply.error();
    co_return core::Status();
}

// The local user stays as it is. Once the link has been followed, the new address comes with a
// later lookup, through reload or a token refresh.
QCoro::Task<core::Status> CloudAuthService::verifyBeforeUpdateEmail(QString newEmail) {
    const qint64 deadline = deadlineFromNow();
    auto token = co_await idTokenBy(false, deadline);
    if (!token)
        co_return token.error();
    const QJsonObject body{
        {QStringLiteral("requestType"), QStringLiteral("VERIFY_AND_CHANGE_EMAIL")},
        {QStringLiteral("idToken"), *token},
        {QStringLiteral("newEmail"), newEmail}};
    auto reply = co_await accounts(QStringLiteral("sendOobCode"), body, deadline);
    if (!reply)
        co_return reply.error();
    co_return core::Status();
}

// The field is used as the JSON key as it stands ("email" or "password"). The reply goes through
// signInReply like a sign-in, so new tokens replace the old ones and the changed account is
// published.
QCoro::Task<core::Status> CloudAuthService::updateAccount(QString field, QString value) {
    const qint64 deadline = deadlineFromNow();
    auto token = co_await idTokenBy(false, deadline);
    if (!token)
        co_return token.error();
    const QJsonObject body{{QStringLiteral("idToken"), *token},
                           {field, value},
                           {QStringLiteral("returnSecureToken"), true}};
    auto reply = co_await accounts(QStringLiteral("update"), body, deadline);
    if (!reply) {
        // An expired token or a disabled account signs the user out here, while a refusal such as
        // weak-password leaves the session as it was.
        co_await dropIfSessionGone(reply.error());
        co_return reply.error();
    }
    auto user = co_await signInReply(std::move(reply), deadline);
    if (!user)
        co_return user.error();
    co_return core::Status();
}

QCoro::Task<core::Status> CloudAuthService::updateEmail(QString newEmail) {
    return updateAccount(QStringLiteral("email"), std::move(newEmail));
}

QCoro::Task<core::Status> CloudAuthService::updatePassword(QString newPassword) {
    return updateAccount(QStringLiteral("password"), std::move(newPassword));
}

QCoro::Task<core::Status> CloudAuthService::reload() {
    const qint64 deadline = deadlineFromNow();
    auto token = co_await idTokenBy(false, deadline);
    if (!token)
        co_return token.error();
    // A token that is still valid causes no refresh and so no lookup in idTokenBy, which is why
    // the account is read here in any case.
    auto user = co_await lookup(deadline);
    if (!user) {
        co_await dropIfSessionGone(user.error());
        co_return user.error();
    }
    // This step replaces no token, so idTokenChanges stays silent unless the account is another
    // one.
    publish(*user, false);
    co_return core::Status();
}

} // namespace orv::auth
