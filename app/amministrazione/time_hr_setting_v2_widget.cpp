#include "amministrazione/time_hr_setting_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeHRsettingV2Widget::TimeHRsettingV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeHRsettingV2"));
}

} // namespace orv
