#include "sibe_chat/privacy_sibe_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

PrivacySibeWidget::PrivacySibeWidget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("privacySibe"));
}

} // namespace orv
