/*
 * Fills a bare page widget with a single centred label; the page must not have a layout yet.
 */
#include "tessel_flow/router/page_title.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace orv {

void showPageTitle(QWidget *page, const QString &title) {
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title, page);
    // Markup in a title is shown as typed, not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("titoloPagina"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace orv
