/*
 * Gives typed, read-side access to a request to add a missed clock-in. Its field list is expanded
 * into the class only, with every entry marked NOARG and no builder declared, so the record is a
 * view of what the document holds.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "richiesteTimbrature" per request to record a missed clock-in. The
// application never writes it.
#define ORV_RICHIESTE_TIMBRATURE_RECORD_FIELDS(X)                                                  \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, NOARG)                                           \
    X(idUtente, IdUtente, "idUtente", Whole, NOARG)                                                \
    X(dataRichiesta, DataRichiesta, "dataRichiesta", DateTime, NOARG)                              \
    X(orarioTimbratura, OrarioTimbratura, "orarioTimbratura", DateTime, NOARG)                     \
    X(luogo, Luogo, "luogo", Text, NOARG)                                                          \
    X(statoRichiesta, StatoRichiesta, "statoRichiesta", Text, NOARG)                               \
    X(dataAggiornamento, DataAggiornamento, "dataAggiornamento", DateTime, NOARG)                  \
    X(email, Email, "email", Text, NOARG)                                                          \
    X(gruppo, Gruppo, "gruppo", Text, NOARG)                                                       \
    X(referenteEmail, ReferenteEmail, "referenteEmail", Text, NOARG)                               \
    X(azienda, Azienda, "azienda", Text, NOARG)                                                    \
    X(codiceTimbratura, CodiceTimbratura, "codiceTimbratura", Text, NOARG)                         \
    X(rivalutazioneRichiesta, RivalutazioneRichiesta, "rivalutazioneRichiesta", Bool, NOARG)       \
    X(rivalutazioneMotivo, RivalutazioneMotivo, "rivalutazioneMotivo", Text, NOARG)                \
    X(rivalutazioneData, RivalutazioneData, "rivalutazioneData", DateTime, NOARG)

namespace orv {

// Three dates are easily confused: dataRichiesta is for the request, orarioTimbratura for the
// clock-in asked for, and dataAggiornamento for the update. A request made on Tuesday for Monday's
// clock-in has different days in the first two.
class RichiesteTimbratureRecord : public FirestoreRecord {
    // Unlike the leave and permit requests, this one has a single point in time, with no inizio
    // and fine.
    ORV_RECORD_CLASS(RichiesteTimbratureRecord, ORV_RICHIESTE_TIMBRATURE_RECORD_FIELDS)
};
ORV_RECORD_HASH(RichiesteTimbratureRecord)

} // namespace orv
