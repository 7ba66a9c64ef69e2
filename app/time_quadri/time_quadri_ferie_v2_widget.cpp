#include "time_quadri/time_quadri_ferie_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeQuadriFerieV2Widget::TimeQuadriFerieV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeQuadriFerieV2"));
}

} // namespace orv
