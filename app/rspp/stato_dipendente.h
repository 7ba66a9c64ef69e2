#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/profilo_azienda.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"
#include "rspp/requisiti_dipendenti.h"

#include <QHash>
#include <QList>

namespace orv {

// A stored document as the rules see it, labelled by its type.
DocPersona docPersonaDi(const DocumentiRecord &documento);
QList<DocPersona> docPersonaDi(const QList<DocumentiRecord> &documenti);

// What the archive knows of requirements, gathered once from the categories
// and the company lists.
struct ContestoRequisiti {
    QList<RequisitoDoc> obbligatori;
    QList<RequisitoDoc> fascicolo;
    QMap<QString, qint64> minimiAzienda;
    QHash<QString, ProfiloAzienda> profili;
};

// The mandatory requirements of one person: by his company's profile, or all
// of them when the company has none.
QList<RequisitoDoc> requisitiDellaPersona(const ContestoRequisiti &contesto,
                                          const UsersRecord &utente);

// One employee's state and the pieces the employees list draws.
struct StatoDipendente {
    RigaDip riga;
    QList<RequisitoDoc> mancantiFondamentali;
    QList<RequisitoDoc> mancantiFascicolo;
    bool criticoPerRequisiti = false;
    bool fascicoloIncompleto = false;
    // Indexes into the documents given.
    QList<int> documentiColore;
    AccessoriValutati accessori;
};

StatoDipendente statoDipendente(const UsersRecord &utente, const QList<DocumentiRecord> &documenti,
                                const ContestoRequisiti &contesto, const TitolariValidi &titolari,
                                const QDate &oggi);

} // namespace orv
