#include "amministrazione/lista_pasti_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ListaPastiV2Widget::ListaPastiV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("listaPastiV2"));
}

} // namespace orv
