#pragma once

#include "backend/schema/users_record.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orv {

// One linked e-mail and the company of its account ("…" until it is read).
class RigaAccountCollegato : public QWidget {
    Q_OBJECT
public:
    explicit RigaAccountCollegato(QString email, QWidget *parent = nullptr);
    QString testo() const;

private:
    QCoro::Task<> leggiAzienda();

    QString m_email;
    QLabel *m_etichetta = nullptr;
};

// "Multiazienda": the linked accounts of one employee's account, with linking
// and unlinking through the server.
class PannelloAccountCollegati : public QWidget {
    Q_OBJECT
public:
    explicit PannelloAccountCollegati(QString email, QWidget *parent = nullptr);
    ~PannelloAccountCollegati() override;

    const QStringList &collegati() const { return m_collegati; }
    bool occupato() const { return m_occupato; }

private:
    void ricostruisci();
    void aggiornaPulsanti();
    QCoro::Task<> chiediEmailECollega();
    QCoro::Task<> esegui(QString azione, std::optional<QString> emailAltro);

    QString m_email;
    QStringList m_collegati;
    bool m_letturaFallita = false;
    bool m_occupato = false;
    core::Subscription m_ascolto;
    QVBoxLayout *m_righe = nullptr;
    QPushButton *m_collega = nullptr;
    QPushButton *m_scollega = nullptr;
};

// The users a search lists in the linking dialog: at most 15, in read order.
QList<UsersRecord> risultatiCollegaAccount(const QList<UsersRecord> &tutti, const QString &ricerca,
                                           const QString &emailPannello,
                                           const QStringList &collegati);

// The search dialog of "Collega account"; closes with the chosen e-mail.
class DialogCollegaAccount : public QWidget {
    Q_OBJECT
public:
    DialogCollegaAccount(QString emailPannello, QStringList collegati, QWidget *parent = nullptr);

    bool caricamento() const { return m_caricamento; }
    QList<UsersRecord> risultati() const;

private:
    QCoro::Task<> carica();
    void aggiorna();

    QString m_emailPannello;
    QStringList m_collegati;
    bool m_caricamento = true;
    QList<UsersRecord> m_tutti;
    std::optional<UsersRecord> m_selezionato;
    QStackedWidget *m_pagine = nullptr;
    QLineEdit *m_ricerca = nullptr;
    QWidget *m_riquadro = nullptr;
    QLabel *m_nessuno = nullptr;
    QListWidget *m_lista = nullptr;
    QPushButton *m_conferma = nullptr;
};

// Opens the dialog and gives the chosen e-mail (none when cancelled).
QCoro::Task<std::optional<QString>> chiediEmailDaCollegare(QWidget *context, QString emailPannello,
                                                           QStringList collegati);

} // namespace orv
