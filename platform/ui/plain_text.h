#pragma once

#include <QString>

class QLabel;

namespace orv::ui {

// Sets a label's text as plain text, without directional controls.
void setPlainText(QLabel *label, const QString &text);

// A tooltip that shows `text` as the characters it holds (without
// directional controls): tooltips are drawn as rich text whenever they look
// like markup, so such a text is escaped inside a paragraph.
QString plainToolTip(const QString &text);

} // namespace orv::ui
