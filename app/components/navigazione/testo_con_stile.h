#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace orv {

struct TextStyle;

// A label in a theme text style (font and colour; black when it has none),
// showing `testo` as plain text without directional controls.
QLabel *testoConStile(const QString &testo, const TextStyle &stile, QWidget *parent);

} // namespace orv
