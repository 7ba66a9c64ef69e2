#include "amministrazione/hr_dipendenti_search_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRDipendentiSearchV2Widget::HRDipendentiSearchV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("hRDipendentiSearchV2"));
}

} // namespace orv
