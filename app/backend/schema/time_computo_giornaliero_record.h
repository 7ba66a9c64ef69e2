/*
 * Gives typed access to one day's computed attendance: whole numbers, texts, flags, date-times and
 * lists, each read from its own stored key. Constructing a record reads the whole field list into
 * one shared block, and the getters then only look in that block. The builder made from the same
 * list writes the ARG keys alone. Nothing here recomputes a figure or checks one against another,
 * so effectiveM() and effectiveHM() are two separate stored values, and so are realEffectiveM()
 * and realEffectiveMinutes().
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "timeComputoGiornaliero" per employee and day: the day's computed
// attendance. The server's other keys (dataString, isTurnoNotturno, ...) stay in the data map.
// The presence test of "warnings" is hasWarningsList(): hasWarnings() is the getter of the
// stored flag "hasWarnings".
#define ORV_TIME_COMPUTO_GIORNALIERO_RECORD_FIELDS(X)                                              \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(idUtente, IdUtente, "IdUtente", Whole, ARG)                                                  \
    X(codiceTimbrComp, CodiceTimbrComp, "codiceTimbrComp", Text, ARG)                              \
    X(dataAgg, DataAgg, "dataAgg", DateTime, ARG)                                                  \
    X(test, Test, "test", Text, ARG)                                                               \
    X(realWM, RealWM, "realWM", Whole, ARG)                                                        \
    X(wM, WM, "WM", Whole, ARG)                                                                    \
    X(permitM, PermitM, "permitM", Whole, ARG)                                                     \
    X(realEffectiveM, RealEffectiveM, "realEffectiveM", Whole, ARG)                                \
    X(effectiveM, EffectiveM, "effectiveM", Whole, ARG)                                            \
    X(overtimeM, OvertimeM, "overtimeM", Whole, ARG)                                               \
    X(deficitM, DeficitM, "deficitM", Whole, ARG)                                                  \
    X(effectiveHM, EffectiveHM, "effectiveHM", Text, ARG)                                          \
    X(permitHM, PermitHM, "permitHM", Text, ARG)                                                   \
    X(overtimeHM, OvertimeHM, "overtimeHM", Text, ARG)                                             \
    X(warnings, WarningsList, "warnings", TextList, NOARG)                                         \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(data, Data, "data", DateTime, ARG)                                                           \
    X(timbrature, Timbrature, "timbrature", DateTimeList, NOARG)                                   \
    X(stato, Stato, "stato", Text, ARG)                                                            \
    X(numTimb, NumTimb, "numTimb", Whole, ARG)                                                     \
    X(richTimb, RichTimb, "richTimb", DateTimeList, NOARG)                                         \
    X(wHM, WHM, "wHM", Text, ARG)                                                                  \
    X(hasWarnings, HasWarnings, "hasWarnings", Bool, ARG)                                          \
    X(wsHM, WsHM, "wsHM", Text, ARG)                                                               \
    X(permits, Permits, "permits", TextList, NOARG)                                                \
    X(ferieHM, FerieHM, "ferieHM", Text, ARG)                                                      \
    X(inizioF, InizioF, "inizioF", DateTime, ARG)                                                  \
    X(fineF, FineF, "fineF", DateTime, ARG)                                                        \
    X(gruppo, Gruppo, "gruppo", Text, ARG)                                                         \
    X(permitAutoHM, PermitAutoHM, "permitAutoHM", Text, ARG)                                       \
    X(timRimoAgg, TimRimoAgg, "timRimoAgg", DateTimeList, NOARG)                                   \
    X(modificatoDa, ModificatoDa, "modificatoDa", TextList, NOARG)                                 \
    X(straordinarioNotturnoHM, StraordinarioNotturnoHM, "straordinarioNotturnoHM", Text, ARG)      \
    X(straordinarioDiurnoHM, StraordinarioDiurnoHM, "straordinarioDiurnoHM", Text, ARG)            \
    X(note, Note, "note", Text, ARG)                                                               \
    X(realWorkedMinutes, RealWorkedMinutes, "realWorkedMinutes", Whole, ARG)                       \
    X(realEffectiveMinutes, RealEffectiveMinutes, "realEffectiveMinutes", Whole, ARG)              \
    X(forfeHM, ForfeHM, "forfeHM", Text, ARG)                                                      \
    X(assenzaGiustMinutes, AssenzaGiustMinutes, "assenzaGiustMinutes", Whole, ARG)                 \
    X(assenzaGiustTipo, AssenzaGiustTipo, "assenzaGiustTipo", Text, ARG)                           \
    X(assenzaGiustHM, AssenzaGiustHM, "assenzaGiustHM", Text, ARG)                                 \
    X(assenzaGiustInizio, AssenzaGiustInizio, "assenzaGiustInizio", DateTime, ARG)                 \
    X(assenzaGiustFine, AssenzaGiustFine, "assenzaGiustFine", DateTime, ARG)                       \
    X(assenzaGiustProtocollo, AssenzaGiustProtocollo, "assenzaGiustProtocollo", Text, ARG)         \
    X(noteUtente, NoteUtente, "noteUtente", Text, ARG)                                             \
    X(orarioPersonalizzato, OrarioPersonalizzato, "orarioPersonalizzato", Bool, NOARG)             \
    X(orarioInizioPersonaleHM, OrarioInizioPersonaleHM, "orarioInizioPersonaleHM", Text, NOARG)    \
    X(orarioFinePersonaleHM, OrarioFinePersonaleHM, "orarioFinePersonaleHM", Text, NOARG)

namespace orv {

// Stored names are matched by exact case, and this list mixes styles: idUtente() reads "IdUtente",
// and wM() reads "WM" while wHM() reads "wHM". Changing the case of a key here still compiles, but
// the getter then returns its fallback, such as 0 or an empty text, for documents that hold the
// old name. The presence test for the flag "hasWarnings" comes out as hasHasWarnings().
class TimeComputoGiornalieroRecord : public FirestoreRecord {
    // A known key with a value of the wrong kind fails the whole record, not just that getter: a
    // text stored under "hasWarnings" makes fromSnapshot() return an "invalid-argument" error
    // whose message names the field. An absent key is no error. overtimeM() then gives 0, the same
    // as a stored 0, so use hasOvertimeM() where the two must differ.
    ORV_RECORD_CLASS(TimeComputoGiornalieroRecord, ORV_TIME_COMPUTO_GIORNALIERO_RECORD_FIELDS)
};
// A NOARG key has no member in TimeComputoGiornalieroRecordData, so naming one in a builder call
// doesn't compile. That covers the lists and also orarioPersonalizzato, orarioInizioPersonaleHM
// and orarioFinePersonaleHM, which this class can read but not write. The hash uses the document
// path, matching operator==.
ORV_RECORD_HASH(TimeComputoGiornalieroRecord)
ORV_RECORD_BUILDER_DECL(TimeComputoGiornalieroRecord, ORV_TIME_COMPUTO_GIORNALIERO_RECORD_FIELDS)

} // namespace orv
