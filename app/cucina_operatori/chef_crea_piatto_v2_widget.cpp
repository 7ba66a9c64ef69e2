#include "cucina_operatori/chef_crea_piatto_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefCreaPiattoV2Widget::ChefCreaPiattoV2Widget(std::optional<App2MenuRecord> piattoDaDuplicare,
                                               QWidget *parent)
    : QWidget(parent)
    , m_piattoDaDuplicare(std::move(piattoDaDuplicare)) {
    showPageTitle(this, QStringLiteral("ChefCreaPiattoV2"));
}

} // namespace orv
