#pragma once

#include <QList>

class QWidget;

namespace orv {

// An empty column, 10 between its children, whose content a popup redraws.
QWidget *nuovoPosto();
// Replaces the column's content with `nuovi`; the old content goes once the
// click that asked for it has been handled.
void sostituisci(QWidget *posto, const QList<QWidget *> &nuovi);

} // namespace orv
