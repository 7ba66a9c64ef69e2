#include "utente_profilo/utente_home_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtenteHomeV2Widget::UtenteHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utenteHomeV2"));
}

} // namespace orv
