#include "cucina_utenti/mensa_home_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

MensaHomeV2Widget::MensaHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("mensaHomeV2"));
}

} // namespace orv
