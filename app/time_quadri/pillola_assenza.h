#pragma once

#include "tessel_flow/theme/icons.h"

#include <QColor>
#include <QString>

class QWidget;

namespace orv {

// A small rounded label on its colour at 12% opacity; with an icon before the text.
QWidget *pillolaAssenza(const QString &testo, const QColor &colore, bool grassetto,
                        const FFIcon &icona, QWidget *parent);

} // namespace orv
