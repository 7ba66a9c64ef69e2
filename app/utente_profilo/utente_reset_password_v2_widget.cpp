#include "utente_profilo/utente_reset_password_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtenteResetPasswordV2Widget::UtenteResetPasswordV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utenteResetPasswordV2"));
}

} // namespace orv
