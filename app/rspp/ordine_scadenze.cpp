/*
 * Picks the documents in one deadline state and sorts their positions, not the documents, so
 * callers can still index the original list.
 */
#include "rspp/ordine_scadenze.h"

#include <algorithm>

namespace orv {

QList<int> indiciPerStato(const QList<StatoScadenza> &coppie, const QString &stato) {
    QList<int> indici;
    for (int i = 0; i < coppie.size(); ++i)
        if (coppie[i].first == stato)
            indici << i;
    // Equal dates keep their input order. Expiries [none, 5 May, 2 May] give [2, 1, 0].
    std::stable_sort(indici.begin(), indici.end(), [&](int a, int b) {
        const DataFacoltativa &da = coppie[a].second;
        const DataFacoltativa &db = coppie[b].second;
        if (!da || !db)
            return da.has_value() && !db.has_value();
        return *da < *db;
    });
    return indici;
}

} // namespace orv
