#pragma once

#include "backend/schema/users_record.h"

#include <QList>
#include <QString>

namespace orv {

// One employee row of the assistant permission panel.
struct UtenteSibe {
    QString uid;
    QString nome; // the display name, else the e-mail
    QString email;
    bool abilitato = false;

    static UtenteSibe daRecord(const UsersRecord &record);
    bool operator==(const UtenteSibe &) const = default;
};

// What the panel shows.
struct RigheSibe {
    QList<UtenteSibe> righe;
    int nascosti = 0;
    int abilitati = 0;
    int totale = 0;
};

// Sorted by lower-case name in code-unit order.
QList<UtenteSibe> utentiSibeOrdinati(const QList<UsersRecord> &records);

// Without a search, the enabled ones; with one, the first 12 whose name or
// e-mail holds it (any case), the rest counted in `nascosti`.
RigheSibe righeDaMostrare(const QList<UtenteSibe> &utenti, const QString &ricerca);

} // namespace orv
