#include "rspp/rspp_home2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

RsppHome2Widget::RsppHome2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("RsppHome2"));
}

} // namespace orv
