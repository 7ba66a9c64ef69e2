#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <exception>

namespace orv {

// A failed read of the invitations; its text is the message.
class ErroreInviti : public std::exception {
public:
    explicit ErroreInviti(QString messaggio)
        : messaggio(std::move(messaggio))
        , m_utf8(this->messaggio.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }

    QString messaggio;

private:
    QByteArray m_utf8;
};

// One invitation as the server lists it.
struct InvitoIscrizione {
    QString id;
    QString email;
    qint64 numeroID = 0;
    QString stato;
    // Local time; 1 January 2000 when missing or unreadable.
    QDateTime scadeIl;
    QString nome;
    QString cognome;

    // Missing (or null) keys give their defaults; a value of the wrong kind
    // throws ErroreInviti.
    static InvitoIscrizione daMappa(const QVariantMap &mappa);
};

// "dd/MM" of the expiry, in local time.
QString scadenzaBreve(const InvitoIscrizione &invito);

} // namespace orv
