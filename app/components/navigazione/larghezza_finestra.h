#pragma once

#include <QWidget>

#include <functional>

namespace orv {

// Runs `adatta` whenever the top-level window of `pagina` changes width, and
// once each time the page is shown. A page's own width is capped by the
// router's frame, so a rule written on the window's width (the 40 % column)
// cannot wait for the page's resize events alone.
void seguiLarghezzaFinestra(QWidget *pagina, std::function<void()> adatta);

} // namespace orv
