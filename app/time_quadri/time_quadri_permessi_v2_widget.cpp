#include "time_quadri/time_quadri_permessi_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeQuadriPermessiV2Widget::TimeQuadriPermessiV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeQuadriPermessiV2"));
}

} // namespace orv
