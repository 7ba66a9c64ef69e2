#include "time_utenti/time_home_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeHomeV2Widget::TimeHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeHomeV2"));
}

} // namespace orv
