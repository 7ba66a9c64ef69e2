#include "amministrazione/hr_staff_tree_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRStaffTreeV2Widget::HRStaffTreeV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("hRStaffTreeV2"));
}

} // namespace orv
