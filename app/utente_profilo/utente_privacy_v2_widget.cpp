#include "utente_profilo/utente_privacy_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtentePrivacyV2Widget::UtentePrivacyV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utentePrivacyV2"));
}

} // namespace orv
