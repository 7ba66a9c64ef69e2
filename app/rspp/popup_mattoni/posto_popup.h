#pragma once

#include <QList>
#include <QScrollArea>

namespace orv {

// An empty column, 10 between its children, whose content a popup redraws.
QWidget *nuovoPosto();
// Replaces the column's content with `nuovi`; the old content goes once the
// click that asked for it has been handled.
void sostituisci(QWidget *posto, const QList<QWidget *> &nuovi);

// A transparent vertical scroll around `contenuto`, at least as tall as it
// up to `massimo`.
QScrollArea *scorrimentoPopup(QWidget *contenuto, int massimo);

} // namespace orv
