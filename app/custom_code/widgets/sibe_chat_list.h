#pragma once

#include "platform/core/stream.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace orv {

namespace db {
class DocumentSnapshot;
}

// One entry of the message list.
struct VoceSibe {
    QString testo;
    QString ora; // "HH:mm" in Europe/Rome, empty without a time
    bool utente = false;

    // A stored message: a missing "testo" is empty, a missing "ruolo" is the
    // assistant's, a missing "timestamp" gives no time.
    static VoceSibe daDocumento(const db::DocumentSnapshot &documento);
    bool operator==(const VoceSibe &) const = default;
};

// The user's texts among the last four messages, newest first.
QStringList testiRecentiUtente(const QList<VoceSibe> &voci);

// Whether the text on its way is still to be drawn: not when blank, nor once
// the server's copy of it is among the user's recent texts (the user's texts
// among the last four messages), compared trimmed.
bool mostraMessaggioInVolo(const QStringList &testiRecenti,
                           const std::optional<QString> &messaggioInVolo);

// The messages of one conversation, live from the database, oldest first,
// with the user's text on its way and the typing row while a reply is
// awaited. It follows the conversation it is given; an empty one keeps the
// last subscription and draws nothing.
class SibeChatList : public QWidget {
    Q_OBJECT
public:
    explicit SibeChatList(QWidget *parent = nullptr);
    ~SibeChatList() override;

    // The page's values, given again at every redraw of the page.
    void imposta(const QString &sessionId, bool staScrivendo,
                 const std::optional<QString> &messaggioInVolo);

    // What is drawn now: the entries (the text on its way included), whether
    // the typing row is shown, the error text (empty when none).
    const QList<VoceSibe> &vociMostrate() const { return m_mostrate; }
    bool digitazioneMostrata() const { return m_digitazione; }
    QString erroreMostrato() const { return m_errore; }
    QScrollArea *area() const { return m_area; }
    // How many times the list asked to scroll to its end.
    int scorrimentiRichiesti() const { return m_scorrimenti; }

private:
    void sottoscrivi(const QString &sessionId);
    void ridisegna();
    void scorriInFondo();

    QString m_sessionId;
    bool m_staScrivendo = false;
    std::optional<QString> m_inVolo;

    QString m_sottoscritta;
    bool m_apertaQuery = false;
    QList<VoceSibe> m_documenti;
    std::optional<QString> m_erroreQuery;
    core::Subscription m_sub;

    QScrollArea *m_area = nullptr;
    QWidget *m_contenuto = nullptr;
    QVBoxLayout *m_righe = nullptr;
    QPointer<QPropertyAnimation> m_animazione;
    QList<VoceSibe> m_mostrate;
    bool m_digitazione = false;
    QString m_errore;
    int m_scorrimenti = 0;
};

} // namespace orv
