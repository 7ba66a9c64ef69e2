/*
 * Turns user records into the rows of the permission panel and picks which to show for a search,
 * with the counts that go with them.
 */
#include "amministrazione/gestione_liste/pannello_sibe/righe_sibe.h"

#include <algorithm>

namespace orv {

namespace {
constexpr int kMassimoRighe = 12;
} // namespace

UtenteSibe UtenteSibe::daRecord(const UsersRecord &r) {
    UtenteSibe u;
    u.uid = r.reference().id();
    u.email = r.email();
    // The fallback is also what the row sorts by and is searched by.
    u.nome = r.displayName().isEmpty() ? u.email : r.displayName();
    u.abilitato = r.puoUsareSibe();
    return u;
}

QList<UtenteSibe> utentiSibeOrdinati(const QList<UsersRecord> &records) {
    QList<UtenteSibe> out;
    for (const UsersRecord &r : records)
        out << UtenteSibe::daRecord(r);
    // Stable, so people with equal names keep the order of the records between redraws.
    std::stable_sort(out.begin(), out.end(), [](const UtenteSibe &a, const UtenteSibe &b) {
        return QString::compare(a.nome.toLower(), b.nome.toLower(), Qt::CaseSensitive) < 0;
    });
    return out;
}

RigheSibe righeDaMostrare(const QList<UtenteSibe> &utenti, const QString &ricerca) {
    RigheSibe out;
    out.totale = int(utenti.size());
    QList<UtenteSibe> abilitati;
    for (const UtenteSibe &u : utenti) {
        if (u.abilitato)
            abilitati << u;
    }
    // Counted over all users, so a search does not change it.
    out.abilitati = int(abilitati.size());
    const QString cerca = ricerca.trimmed().toLower();
    if (cerca.isEmpty()) {
        out.righe = abilitati;
        return out;
    }
    int trovati = 0;
    for (const UtenteSibe &u : utenti) {
        if (!u.nome.toLower().contains(cerca) && !u.email.toLower().contains(cerca))
            continue;
        // Counting goes on past the limit: 20 matches give 12 rows and 8 in `nascosti`.
        if (++trovati <= kMassimoRighe)
            out.righe << u;
    }
    out.nascosti = std::max(0, trovati - kMassimoRighe);
    return out;
}

} // namespace orv
