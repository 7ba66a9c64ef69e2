/*
 * Gives typed access to a leave request stored in Firestore, and declares a builder for writing
 * one. Class and builder expand the same field list, so the names and kinds they work with stay in
 * step. Period, approval state and reassessment are all plain stored values here, with no logic
 * that links them.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "Ferie" per leave request.
#define ORV_FERIE_RECORD_FIELDS(X)                                                                 \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(idUtente, IdUtente, "idUtente", Whole, ARG)                                                  \
    X(inizio, Inizio, "inizio", DateTime, ARG)                                                     \
    X(fine, Fine, "fine", DateTime, ARG)                                                           \
    X(dataRichiesta, DataRichiesta, "dataRichiesta", DateTime, ARG)                                \
    X(statoRichiesta, StatoRichiesta, "statoRichiesta", Text, ARG)                                 \
    X(note, Note, "note", Text, ARG)                                                               \
    X(email, Email, "email", Text, ARG)                                                            \
    X(gruppo, Gruppo, "gruppo", Text, ARG)                                                         \
    X(livelloRichiesta, LivelloRichiesta, "livelloRichiesta", Whole, ARG)                          \
    X(referenteEmail, ReferenteEmail, "referenteEmail", Text, ARG)                                 \
    X(quadroEmail, QuadroEmail, "quadroEmail", Text, ARG)                                          \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(codiceFerie, CodiceFerie, "codiceFerie", Text, ARG)                                          \
    X(rivalutazioneRichiesta, RivalutazioneRichiesta, "rivalutazioneRichiesta", Bool, ARG)         \
    X(rivalutazioneMotivo, RivalutazioneMotivo, "rivalutazioneMotivo", Text, ARG)                  \
    X(rivalutazioneData, RivalutazioneData, "rivalutazioneData", DateTime, ARG)

namespace orv {

// The class body states no rule between fields: it does not require inizio to come before fine,
// nor a rivalutazioneMotivo when rivalutazioneRichiesta is true. Code that fills or reads a
// request has to check such things itself.
class FerieRecord : public FirestoreRecord {
    // Both statoRichiesta and livelloRichiesta are stored, one as text and one as a whole number,
    // and neither is derived from the other here.
    ORV_RECORD_CLASS(FerieRecord, ORV_FERIE_RECORD_FIELDS)
};
ORV_RECORD_HASH(FerieRecord)
ORV_RECORD_BUILDER_DECL(FerieRecord, ORV_FERIE_RECORD_FIELDS)

} // namespace orv
