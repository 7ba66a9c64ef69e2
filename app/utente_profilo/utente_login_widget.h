#pragma once

#include "utente_profilo/iscrizione_invito_form.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orv {

class FFButtonWidget;
namespace ui {
class TabController;
}

// The page of route "utenteLogin": sign-in with e-mail and password, or
// joining with an invitation on the second tab. After a sign-in the user's
// acceptance of the privacy notice decides the next page.
// Elements: "login_email", "login_password", "login_occhio",
// "login_email_errore", "login_password_errore", "login_dimenticata",
// "login_accedi"; the tab bar "login_schede" with "tab_0" and "tab_1".
class UtenteLoginWidget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteLoginWidget(QWidget *parent = nullptr);

    // The operations handed to the invitation form.
    QCoro::Task<std::optional<QString>> onIscrivi(QString email, QString codice, QString password);
    QCoro::Task<void> onAccedi(QString email, QString password);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *costruisciAccedi();
    QCoro::Task<void> accedi();
    void aggiornaMessaggi();
    void aggiornaOcchio();
    void adattaColonna();

    ui::TabController *m_tabs = nullptr;
    QWidget *m_colonna = nullptr;
    QStackedWidget *m_pagine = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_erroreEmail = nullptr;
    QLabel *m_errorePassword = nullptr;
    QAction *m_occhio = nullptr;
    FFButtonWidget *m_accedi = nullptr;
    bool m_validaSempre = false;
    bool m_passVisibility = false;
};

} // namespace orv
