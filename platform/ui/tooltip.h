#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace orv::ui {

struct TooltipStyle {
    QColor background = QColor(0x61, 0x61, 0x61, 0xE6);
    QColor textColor = QColor(0xFF, 0xFF, 0xFF);
};

// Gives a widget a tooltip shown on hover (and on a long press), in the
// toolkit's tooltip look; `text` is shown as plain text.
void setTooltip(QWidget *widget, const QString &text, const TooltipStyle &style = {});

// Shows a widget's tooltip at once, under the widget; returns false when it
// has none.
bool showTooltip(QWidget *widget);
// The tooltip text on show, empty when none.
QString shownTooltip();

} // namespace orv::ui
