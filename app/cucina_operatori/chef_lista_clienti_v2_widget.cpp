#include "cucina_operatori/chef_lista_clienti_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefListaClientiV2Widget::ChefListaClientiV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("ChefListaClientiV2"));
}

} // namespace orv
