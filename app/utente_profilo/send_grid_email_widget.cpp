#include "utente_profilo/send_grid_email_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

SendGridEmailWidget::SendGridEmailWidget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("sendGridEmail"));
}

} // namespace orv
