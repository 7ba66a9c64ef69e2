/*
 * Stores tooltips as escaped text and shows or reads them through Qt's single shared tooltip.
 */
#include "platform/ui/tooltip.h"

#include "platform/ui/plain_text.h"

#include <QApplication>
#include <QToolTip>

namespace orv::ui {

void setTooltip(QWidget *widget, const QString &text, const TooltipStyle &style) {
    if (!widget)
        return;
    widget->setToolTip(plainToolTip(text));
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, style.background);
    pal.setColor(QPalette::ToolTipText, style.textColor);
    // This palette belongs to all tooltips of the application, so the latest style set wins.
    QToolTip::setPalette(pal);
}

bool showTooltip(QWidget *widget) {
    if (!widget || widget->toolTip().isEmpty())
        return false;
    // Anchored at the bottom centre: a widget of 100 by 30 gives the local point (50, 30).
    QToolTip::showText(widget->mapToGlobal(QPoint(widget->width() / 2, widget->height())),
                       widget->toolTip(), widget);
    return true;
}

QString shownTooltip() {
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace orv::ui
