#pragma once

#include "backend/schema/app2_menu_record.h"

#include <QList>

namespace orv {

// A dish may be saved without a category, and a database query ordered on
// `categoria` would never return it. So the menu queries of the kitchen and
// of the canteen do not order on the category: the dishes are put in order
// here, on the device: menu time ascending, then category descending (plain
// text order), dishes without a category (missing or empty) last. Dishes
// that tie keep the order they came in.
bool piattoPrecedeNelMenu(const App2MenuRecord &a, const App2MenuRecord &b);
void ordinaPiattiMenu(QList<App2MenuRecord> &piatti);

} // namespace orv
