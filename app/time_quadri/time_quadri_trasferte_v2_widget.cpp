#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeQuadriTrasferteV2Widget::TimeQuadriTrasferteV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeQuadriTrasferteV2"));
}

} // namespace orv
