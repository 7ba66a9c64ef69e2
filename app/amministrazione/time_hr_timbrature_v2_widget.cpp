#include "amministrazione/time_hr_timbrature_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeHRTimbratureV2Widget::TimeHRTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeHRTimbratureV2"));
}

} // namespace orv
