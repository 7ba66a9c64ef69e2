#include "time_utenti/time_storico_timbrature_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

TimeStoricoTimbratureV2Widget::TimeStoricoTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("timeStoricoTimbratureV2"));
}

} // namespace orv
