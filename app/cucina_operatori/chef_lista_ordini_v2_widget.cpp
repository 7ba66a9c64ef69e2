#include "cucina_operatori/chef_lista_ordini_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefListaOrdiniV2Widget::ChefListaOrdiniV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("ChefListaOrdiniV2"));
}

} // namespace orv
