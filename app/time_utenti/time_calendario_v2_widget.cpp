#include "time_utenti/time_calendario_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeCalendarioV2Widget::TimeCalendarioV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeCalendarioV2"));
}

} // namespace orv
