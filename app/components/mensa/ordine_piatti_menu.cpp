/*
 * Sorts a menu's dishes in place, with a comparison that leaves equal dishes tied.
 */
#include "components/mensa/ordine_piatti_menu.h"

#include <algorithm>

namespace orv {

bool piattoPrecedeNelMenu(const App2MenuRecord &a, const App2MenuRecord &b) {
    if (a.dataMenu() != b.dataMenu())
        return a.dataMenu() < b.dataMenu();
    const QString ca = a.categoria();
    const QString cb = b.categoria();
    // Exactly one category is empty here, and the dish with a category goes first.
    if (ca.isEmpty() != cb.isEmpty())
        return cb.isEmpty();
    return ca > cb;
}

void ordinaPiattiMenu(QList<App2MenuRecord> &piatti) {
    std::stable_sort(piatti.begin(), piatti.end(), piattoPrecedeNelMenu);
}

} // namespace orv
