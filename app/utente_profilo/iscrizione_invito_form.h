#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orv {

class FFButtonWidget;

// The invitation sign-up form: e-mail, six-digit code, password twice. It
// checks only what it can alone (all filled, passwords equal) and hands the
// rest to its owner's two operations. Fields "campoEmail", "campoCodice",
// "campoPassword", "campoConferma"; button "bottoneIscriviti"; the error
// under the fields "erroreIscrizione".
class IscrizioneInvitoForm : public QWidget {
    Q_OBJECT
public:
    // Completes the sign-up; nothing on success, else the text to show.
    using OnIscrivi = std::function<QCoro::Task<std::optional<QString>>(
        QString email, QString codice, QString password)>;
    // Signs the new user in and moves on.
    using OnAccedi = std::function<QCoro::Task<void>(QString email, QString password)>;

    IscrizioneInvitoForm(OnIscrivi onIscrivi, OnAccedi onAccedi, QWidget *parent = nullptr);

    // Every field, trimmed, holds something.
    bool completo() const;
    bool occupato() const { return m_occupato; }
    QString errore() const { return m_errore; }

private:
    QCoro::Task<void> iscriviti();
    void aggiorna();

    OnIscrivi m_onIscrivi;
    OnAccedi m_onAccedi;
    // E-mail, code, password, confirmation.
    std::array<QLineEdit *, 4> m_campi{};
    QLabel *m_etichettaErrore = nullptr;
    FFButtonWidget *m_bottone = nullptr;
    bool m_occupato = false;
    QString m_errore;
};

} // namespace orv
