#include "cucina_operatori/chef_menu_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefMenuV2Widget::ChefMenuV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("ChefMenuV2"));
}

} // namespace orv
