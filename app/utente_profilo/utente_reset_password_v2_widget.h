#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orv {

class ModuloEmailAccount;

// The page of route "utenteResetPasswordV2": a reset link to an address,
// signed in or not. Elements: "reset_email" (with "_errore", "_invia"),
// "reset_accedi" (sign out and go to the login page).
class UtenteResetPasswordV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteResetPasswordV2Widget(QWidget *parent = nullptr);

private:
    QCoro::Task<void> invia(QString email);

    ModuloEmailAccount *m_modulo = nullptr;
};

} // namespace orv
