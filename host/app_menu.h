#pragma once

#include <QStringList>

class QMenu;
class QMenuBar;
class QWidget;

namespace orv::host {

class Updater;

// The application menu, first in the menu bar: "Informazioni su Orvanto" and
// "Esci" (Linux has no application menu of its own).
QMenu *buildApplicationMenu(QMenuBar *menuBar, QWidget *window, const QString &version);

// Puts a separator and "Controlla aggiornamenti…" at positions 1 and 2 of the
// first menu, wired to the updater's check. Returns false, changing nothing,
// when there is no first menu.
bool addUpdatesMenuItem(QMenuBar *menuBar, Updater *updater);

// The texts of the first menu's items in order, a separator as "-".
QStringList firstMenuItems(const QMenuBar *menuBar);

} // namespace orv::host
