#include "time_quadri/time_quadri_timbrature_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeQuadriTimbratureV2Widget::TimeQuadriTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeQuadriTimbratureV2"));
}

} // namespace orv
