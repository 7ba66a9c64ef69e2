#pragma once

#include "tessel_flow/widgets/ff_button_widget.h"

#include <QColor>

#include <functional>

class QWidget;

namespace orv {

// Lets the keyboard reach a control drawn without a button (a clickable
// area, a brick, an icon): Tab stops at it (a click does not move the focus),
// a ring in the colour of the program's focused fields shows that it has the
// focus, and Space or Enter press it as a click does, once while held down.
// `raggio` rounds the ring's corners (`kAnelloPillola`: a pill).
void rendiRaggiungibile(QWidget *controllo, std::function<void()> premi, qreal raggio = 8);

inline constexpr qreal kAnelloPillola = -1;

// The ring of a reachable control in another shape or colour (white where
// the control lies on the theme's colour).
void formaAnelloFuoco(QWidget *controllo, qreal raggio, QColor colore = {});

// The ring drawn just outside `controllo` instead, following its corners
// `raggi`, while it has the keyboard focus and at no other time; the control's
// own look never changes. Drawn in the nearest container with room for it
// (never past a scrolled view), so a control on its parent's edge keeps it.
// Works for any focusable control, reachable or not. `colore` for a control
// on the theme's colour, where the usual ring would not show.
void anelloFuori(QWidget *controllo, CornerRadii raggi, QColor colore = {});

// The ring shown on a reachable control, or nullptr while it has no focus.
QWidget *anelloFuocoDi(const QWidget *controllo);

inline constexpr int kDistanzaAnelloFuori = 3;

} // namespace orv
