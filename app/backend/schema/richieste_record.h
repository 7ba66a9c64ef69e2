/*
 * Gives typed, read-side access to a permit request stored in Firestore. One field list is
 * expanded into the class, every entry is marked NOARG, and no builder is declared. The values
 * come one by one from the document, and the class body adds no calculation over them.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "Richieste" per permit request. The application never writes it.
#define ORV_RICHIESTE_RECORD_FIELDS(X)                                                             \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, NOARG)                                           \
    X(idUtente, IdUtente, "idUtente", Whole, NOARG)                                                \
    X(inizio, Inizio, "Inizio", DateTime, NOARG)                                                   \
    X(fine, Fine, "fine", DateTime, NOARG)                                                         \
    X(dataRichiesta, DataRichiesta, "dataRichiesta", DateTime, NOARG)                              \
    X(codiceRichiesta, CodiceRichiesta, "codiceRichiesta", Text, NOARG)                            \
    X(statoRichiesta, StatoRichiesta, "statoRichiesta", Text, NOARG)                               \
    X(durataPermesso, DurataPermesso, "durataPermesso", Text, NOARG)                               \
    X(livelloPermesso, LivelloPermesso, "livelloPermesso", Whole, NOARG)                           \
    X(note, Note, "note", Text, NOARG)                                                             \
    X(email, Email, "email", Text, NOARG)                                                          \
    X(gruppo, Gruppo, "gruppo", Text, NOARG)                                                       \
    X(referenteEmail, ReferenteEmail, "referenteEmail", Text, NOARG)                               \
    X(permit, Permit, "permit", Text, NOARG)                                                       \
    X(dataPermit, DataPermit, "dataPermit", DateTime, NOARG)                                       \
    X(azienda, Azienda, "azienda", Text, NOARG)                                                    \
    X(rivalutazioneRichiesta, RivalutazioneRichiesta, "rivalutazioneRichiesta", Bool, NOARG)       \
    X(rivalutazioneMotivo, RivalutazioneMotivo, "rivalutazioneMotivo", Text, NOARG)                \
    X(rivalutazioneData, RivalutazioneData, "rivalutazioneData", DateTime, NOARG)

namespace orv {

// The start is stored under "Inizio" with a capital, while the end is under "fine". The accessor
// is still inizio(), so the difference shows only in the list; with a lower-case key the start of
// existing requests would not be found.
class RichiesteRecord : public FirestoreRecord {
    // durataPermesso is of kind Text, so it cannot be added up as it stands, unlike
    // livelloPermesso, which is Whole. Nothing here checks it against the span from inizio to
    // fine.
    ORV_RECORD_CLASS(RichiesteRecord, ORV_RICHIESTE_RECORD_FIELDS)
};
ORV_RECORD_HASH(RichiesteRecord)

} // namespace orv
