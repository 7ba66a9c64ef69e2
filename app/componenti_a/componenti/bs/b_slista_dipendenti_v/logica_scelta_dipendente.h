#pragma once

#include "components/elenco_aziende/liste_ereditate.h"

#include <QList>
#include <QString>

// What the employee picker shows: who, in which order, and how it reads.
namespace orv {

struct PersonaScelta {
    qint64 numero = 0;
    QString nome;
    QString cognome;
    QString quadro;    // the manager's name
    QString superiore; // the head of department's name
    QString chiave;    // the person's document id: the row's key in the list

    // First name first: handed to the opener.
    QString nomeCognome() const;
    // Surname first: shown on the card.
    QString cognomeNome() const;
    bool operator==(const PersonaScelta &) const = default;
};

// Sorted by the order, then kept to the search (by name either way round, or
// by employee number first).
QList<PersonaScelta> personeDaMostrare(OrdinamentoPersonale ordinamento, const QString &ricerca,
                                       const QList<PersonaScelta> &persone);
// "Nessuno", "Nessuno con questo nome o ID", "1 persona", "N persone".
QString contatorePersone(int mostrate, bool ricercaAttiva);
// "Quadro …" and "Capo reparto …", joined by " · ".
QString sottotitoloPersonaScelta(const PersonaScelta &persona);

} // namespace orv
