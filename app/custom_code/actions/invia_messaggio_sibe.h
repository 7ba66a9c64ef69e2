#pragma once

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace orv {

// What a question to the assistant is about: one archived document
// ("documento") or one proposal waiting for review ("proposta").
struct ContestoSibe {
    QString tipo;
    QString id;

    // Exactly the keys "tipo" and "id".
    QMap<QString, QString> aMappa() const;
    bool operator==(const ContestoSibe &) const = default;
};

// The outcome of one send: the assistant's reply, or a text for the user.
class EsitoSibe {
public:
    // The generic failure (what a send that never finished amounts to).
    EsitoSibe();
    static EsitoSibe risposta(QString testo);
    // A blank text becomes the generic "could not reach Sibe" text.
    static EsitoSibe errore(QString testo);

    bool errore() const { return m_errore; }
    const QString &testo() const { return m_testo; }

private:
    EsitoSibe(bool errore, QString testo)
        : m_errore(errore)
        , m_testo(std::move(testo)) {}

    bool m_errore;
    QString m_testo;
};

inline constexpr std::chrono::seconds kTimeoutSibe{60};
inline constexpr std::chrono::seconds kTimeoutSibeConContesto{120};

// A new conversation id: "session-", the clock's milliseconds, "-" and a
// random UUID, so that nobody can guess another user's conversation.
QString sibeGeneraSessionId();

// Sends one message of a conversation to the server function "chatSibe" and
// turns whatever happens into an EsitoSibe; it never throws. Nothing leaves
// for a user whose record (read just before the call) lacks the permission
// or the consent.
QCoro::Task<EsitoSibe> inviaMessaggioSibe(QString messaggio, QString sessionId,
                                          std::optional<ContestoSibe> contesto = std::nullopt);

} // namespace orv
