/*
 * Asks for an address and requests a password reset for it, needing no signed-in user. The form
 * calls back into invia(), which refuses an empty address, awaits the request and then opens the
 * login page. The icon at the top right leaves by way of esciVersoLogin() instead.
 */
#include "utente_profilo/utente_reset_password_v2_widget.h"

#include "auth/firebase_auth_manager.h"
#include "components/navigazione/area_cliccabile.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "utente_profilo/header_utente_widget.h"
#include "utente_profilo/modulo_email_account.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

UtenteResetPasswordV2Widget::UtenteResetPasswordV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(16);
    auto *accedi =
        new AreaCliccabile([this]() -> QCoro::Task<void> { co_await esciVersoLogin(this); }, this);
    accedi->setObjectName(QStringLiteral("reset_accedi"));
    accedi->setFixedSize(40, 40);
    auto *l = new QHBoxLayout(accedi);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(iconaWidget(FFIcon{QStringLiteral("login"), 28, tema->grayTextV2()}, accedi));
    col->addWidget(accedi, 0, Qt::AlignRight);
    m_modulo = new ModuloEmailAccount(
        {QStringLiteral("Nuova Password"), QStringLiteral("Indirizzo Email"),
         QStringLiteral("Invia Link di Ripristino"),
         QStringLiteral("Ti invieremo un link alla tua email dal quale potrai aggiornare la "
                        "password")},
        QStringLiteral("reset_email"), [this](QString e) { return invia(std::move(e)); }, this);
    // The 520 limit works with the stretches below. On a page 822 wide the margins leave 790, and
    // the 270 beyond the limit is split into 135 on each side.
    m_modulo->setMaximumWidth(520);
    // Centred by stretches, not by an alignment: an aligned item is given the
    // height its text needs at the column's full width, which cut the
    // wrapped INFO line at the bottom of the card.
    auto *centro = new QHBoxLayout;
    centro->addStretch(1);
    centro->addWidget(m_modulo, 100);
    centro->addStretch(1);
    col->addLayout(centro);
    // Takes the spare height, keeping the form at the top.
    col->addStretch();
}

// Only emptiness is checked here, not the form of the address. The text is taken by value so that
// it lasts through the await.
QCoro::Task<void> UtenteResetPasswordV2Widget::invia(QString email) {
    if (email.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Email required!"));
        co_return;
    }
    QPointer<UtenteResetPasswordV2Widget> self(this);
    co_await authManager().resetPassword(email, this);
    // The page may be closed during the request, and the router is looked up through it. No result
    // is read from the await.
    if (!self)
        co_return;
    AppRouter::of(this)->pushNamed(QStringLiteral("utenteLogin"));
}

} // namespace orv
