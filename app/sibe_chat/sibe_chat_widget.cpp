#include "sibe_chat/sibe_chat_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

SibeChatWidget::SibeChatWidget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("SibeChat"));
}

} // namespace orv
