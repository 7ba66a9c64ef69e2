#include "utente_profilo/utente_cambio_email_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtenteCambioEmailV2Widget::UtenteCambioEmailV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utenteCambioEmailV2"));
}

} // namespace orv
