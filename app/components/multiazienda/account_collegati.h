#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orv {

// The form in which e-mails of different accounts are compared: trimmed, in
// lower case; a missing e-mail is "".
QString emailNormalizzata(const std::optional<QString> &email);

// One valid linked account of the signed-in user.
struct AccountCollegatoInfo {
    QString email;   // as written in the user's own list, trimmed
    QString azienda; // of the linked account's record ("" when none)
    bool operator==(const AccountCollegatoInfo &) const = default;
};

// The signed-in user's valid linked accounts (of the first five entries of
// the list): active, with a company, and linked back. Never fails.
QCoro::Task<QList<AccountCollegatoInfo>> risolviAccountCollegati();

// The target is the user's own e-mail or one of the linked ones.
bool eIndirizzatoAMe(const QStringList &collegati, const QString &emailUtente,
                     const QString &emailDestinatario);
// The target is one of the linked accounts, not the user's own.
bool isDestinoCrossAccount(const QStringList &collegati, const QString &emailUtente,
                           const QString &emailDestinatario);

// Whether the caller may go on acting on a request addressed to the target:
// true at once unless it belongs to another linked account; then the user
// confirms. False when the calling page went away.
QCoro::Task<bool> confermaSeCrossAccount(QWidget *context, QString emailDestinatario);

// The confirmation: true for "Continua", false for "Annulla" or a dismissal.
QCoro::Task<bool> mostraDialogCrossAccount(QWidget *context, QString aziendaUtente,
                                           QString aziendaDestinatario, QString emailDestinatario);

} // namespace orv
