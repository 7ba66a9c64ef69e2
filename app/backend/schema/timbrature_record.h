/*
 * Maps the stored keys of a daily clock-in document to typed getters through one field list. The
 * record class, its reader and the builder's parameters expand from that list, so an entry's kind
 * or flag changes all of them together. Both date-time lists are NOARG: they can be read, but
 * createTimbratureRecordData() has no parameter for them.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "Timbrature" per employee and day: the day's clock-in times.
#define ORV_TIMBRATURE_RECORD_FIELDS(X)                                                            \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(idUtente, IdUtente, "idUtente", Whole, ARG)                                                  \
    X(data, Data, "data", DateTime, ARG)                                                           \
    X(timbratureGiornata, TimbratureGiornata, "timbratureGiornata", DateTimeList, NOARG)           \
    X(numeroTimbrature, NumeroTimbrature, "numeroTimbrature", Whole, ARG)                          \
    X(codiceDocTimbratura, CodiceDocTimbratura, "codiceDocTimbratura", Text, ARG)                  \
    X(timbratureRichieste, TimbratureRichieste, "timbratureRichieste", DateTimeList, NOARG)        \
    X(statoTimbrature, StatoTimbrature, "statoTimbrature", Text, ARG)                              \
    X(dataAggiornamento, DataAggiornamento, "dataAggiornamento", DateTime, ARG)                    \
    X(gruppo, Gruppo, "gruppo", Text, ARG)                                                         \
    X(dataTimb, DataTimb, "dataTimb", DateTime, ARG)                                               \
    X(azienda, Azienda, "azienda", Text, ARG)

namespace orv {

// numeroTimbrature() returns the stored number and isn't counted from timbratureGiornata().
class TimbratureRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(TimbratureRecord, ORV_TIMBRATURE_RECORD_FIELDS)
};
// Hashes the path alone, because operator== compares nothing else.
ORV_RECORD_HASH(TimbratureRecord)
ORV_RECORD_BUILDER_DECL(TimbratureRecord, ORV_TIMBRATURE_RECORD_FIELDS)

} // namespace orv
