/*
 * Gives typed, read-side access to a travel request stored in Firestore. The field list is
 * expanded into the class alone, and no builder is declared, which fits every entry being marked
 * NOARG. Dates, approval state and reassessment are separate stored values, with no logic here
 * that ties them together.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "richiestaTrasferta" per travel request. The application never writes it.
#define ORV_RICHIESTA_TRASFERTA_RECORD_FIELDS(X)                                                   \
    X(idUtente, IdUtente, "IDutente", Whole, NOARG)                                                \
    X(nome, Nome, "nome", Text, NOARG)                                                             \
    X(cognome, Cognome, "cognome", Text, NOARG)                                                    \
    X(azienda, Azienda, "azienda", Text, NOARG)                                                    \
    X(fineTrasferta, FineTrasferta, "fineTrasferta", DateTime, NOARG)                              \
    X(inizioTrasferta, InizioTrasferta, "inizioTrasferta", DateTime, NOARG)                        \
    X(trasfertaEstero, TrasfertaEstero, "trasfertaEstero", Bool, NOARG)                            \
    X(note, Note, "note", Text, NOARG)                                                             \
    X(dataAgg, DataAgg, "dataAgg", DateTime, NOARG)                                                \
    X(codiceRichiesta, CodiceRichiesta, "codiceRichiesta", Text, NOARG)                            \
    X(statoRichiesta, StatoRichiesta, "statoRichiesta", Text, NOARG)                               \
    X(referenteEmail, ReferenteEmail, "referenteEmail", Text, NOARG)                               \
    X(quadroEmail, QuadroEmail, "quadroEmail", Text, NOARG)                                        \
    X(dataRichiesta, DataRichiesta, "dataRichiesta", DateTime, NOARG)                              \
    X(destinazione, Destinazione, "destinazione", Text, NOARG)                                     \
    X(motivo, Motivo, "motivo", Text, NOARG)                                                       \
    X(approvatoreEmail, ApprovatoreEmail, "approvatoreEmail", Text, NOARG)                         \
    X(approvatore, Approvatore, "approvatore", Text, NOARG)                                        \
    X(cliente, Cliente, "cliente", Text, NOARG)                                                    \
    X(numeroCommessa, NumeroCommessa, "numeroCommessa", Text, NOARG)                               \
    X(ruolo, Ruolo, "ruolo", Text, NOARG)                                                          \
    X(rivalutazioneRichiesta, RivalutazioneRichiesta, "rivalutazioneRichiesta", Bool, NOARG)       \
    X(rivalutazioneMotivo, RivalutazioneMotivo, "rivalutazioneMotivo", Text, NOARG)                \
    X(rivalutazioneData, RivalutazioneData, "rivalutazioneData", DateTime, NOARG)

namespace orv {

// The accessor name and the stored key are given separately because they can differ: idUtente is
// read from "IDutente". Firestore field names are case-sensitive, so changing that key to match
// the accessor would make the number look absent in existing documents. Other records here do use
// "idUtente" as the key, so entries cannot simply be copied between lists.
class RichiestaTrasfertaRecord : public FirestoreRecord {
    // fineTrasferta stands before inizioTrasferta in the list, so whatever expands it in order
    // meets the end date first. The class does not check that the two dates are in order.
    ORV_RECORD_CLASS(RichiestaTrasfertaRecord, ORV_RICHIESTA_TRASFERTA_RECORD_FIELDS)
};
// Making this record writable would take a builder declaration here and its definition in the
// .cpp, as DocumentiRecord has.
ORV_RECORD_HASH(RichiestaTrasfertaRecord)

} // namespace orv
