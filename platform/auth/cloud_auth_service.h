#pragma once

#include "platform/auth/auth_service.h"
#include "platform/auth/keyring.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <chrono>
#include <memory>

namespace orv::auth {

struct CloudAuthOptions {
    QString apiKey;
    // "host:port" of the auth emulator; empty for the real service.
    QString emulatorHostPort;
    // The whole of one operation, the refresh of the ID token included.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// The cloud sign-in service over its public REST API. The refresh token is kept
// only in the keyring (or not at all).
class CloudAuthService : public AuthService {
public:
    CloudAuthService(CloudAuthOptions options, std::shared_ptr<Keyring> keyring);
    ~CloudAuthService() override;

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

    // The code name and message for an error text of the REST API
    // ("WEAK_PASSWORD : Password should be at least 6 characters").
    static core::Error errorFromService(const QString &serviceMessage);

private:
    QUrl accountsUrl(const QString &method) const;
    QUrl tokenUrl() const;
    QString keyringKey() const;
    // Deadlines are times on the platform clock, in ms since the epoch.
    qint64 deadlineFromNow() const;
    QCoro::Task<core::Result<QJsonObject>> send(QUrl url, QByteArray body, QByteArray contentType,
                                                qint64 deadline);
    QCoro::Task<core::Result<QJsonObject>> accounts(QString method, QJsonObject body,
                                                    qint64 deadline);
    // Takes the tokens of a reply, reads the account and publishes it.
    QCoro::Task<core::Result<AuthUser>> adoptTokens(QString idToken, QString refreshToken,
                                                    QString expiresIn, qint64 deadline);
    QCoro::Task<core::Result<AuthUser>> lookup(qint64 deadline);
    QCoro::Task<core::Result<AuthUser>> signInReply(core::Result<QJsonObject> reply,
                                                    qint64 deadline);
    QCoro::Task<core::Status> refresh(qint64 deadline);
    QCoro::Task<core::Result<QString>> idTokenBy(bool forceRefresh, qint64 deadline);
    // Changes one field of the signed-in account and adopts the new tokens.
    QCoro::Task<core::Status> updateAccount(QString field, QString value);
    // Sign-out after the service refused the session itself.
    QCoro::Task<void> dropIfSessionGone(const core::Error &error);
    void clearSession();

    CloudAuthOptions m_options;
    std::shared_ptr<Keyring> m_keyring;
    QNetworkAccessManager m_network;
    QString m_idToken;
    QString m_refreshToken;
    qint64 m_expiresAt = 0;
    // When this session signed in (seconds, from its token), and since when
    // the account takes sessions as valid (from the last lookup): a password
    // changed elsewhere moves the latter past the former.
    qint64 m_sessionAuthTime = 0;
    qint64 m_validSince = 0;
    bool m_refreshing = false;
};

} // namespace orv::auth
