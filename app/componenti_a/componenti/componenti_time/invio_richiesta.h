#pragma once

#include "backend/schema/users_record.h"
#include "custom_code/actions/azioni_richieste.h"
#include "custom_code/actions/result_map.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;

namespace orv {

class FoglioRichiesta;
class PeriodoRichiesta;
class RiquadroReferente;

// The signed-in employee as every request sends them, read when the request
// leaves; all empty when nobody is signed in.
struct MittenteRichiesta {
    std::optional<UsersRecord> utente;
    QString idUtente;
    QString email;
    QString nome;
    QString cognome;
    QString azienda;
    // Name and surname in one text, as the leave, permit and absence requests send it.
    QString nomeCompleto() const;
};
MittenteRichiesta mittenteRichiesta();

// The typed action of a period request; leave and permit take the same arguments.
using AzionePeriodo = QCoro::Task<ResultMap> (*)(QString idUtente, QString email,
                                                 QString nomeUtente, QString azienda,
                                                 OptText inizio, OptText fine, QString testo,
                                                 QString referenteEmail);

// Sends the sheet's period, note and referent through `azione`; unless the
// sheet went away meanwhile, keeps the result in `*ultimo` and ends the send.
QCoro::Task<void> inviaRichiestaPeriodo(FoglioRichiesta *foglio, AzionePeriodo azione,
                                        const PeriodoRichiesta *periodo, const QLineEdit *note,
                                        const RiquadroReferente *referente, ResultMap *ultimo);

} // namespace orv
