#include "utente_profilo/utente_login_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtenteLoginWidget::UtenteLoginWidget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utenteLogin"));
}

} // namespace orv
