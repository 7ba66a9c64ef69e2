/*
 * Describes the shared request index as one wide record with room for several date ranges. The
 * field list drives both directions: reading fills the getters, and the builder writes the
 * arguments that are present. All entries are ARG here, so TutteLeRichiesteRecordData::keys()
 * equals storedKeys(). Moving an entry also changes the order in which builder calls must name
 * their designators, for example .tipoRichiesta before .statoRichiesta.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "tutteLeRichieste" per request of any kind: the common index of requests.
#define ORV_TUTTE_LE_RICHIESTE_RECORD_FIELDS(X)                                                    \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(idUtente, IdUtente, "IdUtente", Whole, ARG)                                                  \
    X(orarioTimbratura, OrarioTimbratura, "orarioTimbratura", DateTime, ARG)                       \
    X(tipoRichiesta, TipoRichiesta, "tipoRichiesta", Text, ARG)                                    \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(utenteEmail, UtenteEmail, "utenteEmail", Text, ARG)                                          \
    X(gruppoUtente, GruppoUtente, "gruppoUtente", Text, ARG)                                       \
    X(permit, Permit, "permit", Text, ARG)                                                         \
    X(dataPermit, DataPermit, "dataPermit", DateTime, ARG)                                         \
    X(livelloPermesso, LivelloPermesso, "livelloPermesso", Whole, ARG)                             \
    X(codiceRichiesta, CodiceRichiesta, "codiceRichiesta", Text, ARG)                              \
    X(statoRichiesta, StatoRichiesta, "statoRichiesta", Text, ARG)                                 \
    X(inizioFerie, InizioFerie, "inizioFerie", DateTime, ARG)                                      \
    X(fineFerie, FineFerie, "fineFerie", DateTime, ARG)                                            \
    X(dataAggiornamento, DataAggiornamento, "dataAggiornamento", DateTime, ARG)                    \
    X(capoRepEmail, CapoRepEmail, "capoRepEmail", Text, ARG)                                       \
    X(quadroEmail, QuadroEmail, "quadroEmail", Text, ARG)                                          \
    X(richiestaDocumentId, RichiestaDocumentId, "richiestaDocumentId", Text, ARG)                  \
    X(inizioTrasferta, InizioTrasferta, "inizioTrasferta", DateTime, ARG)                          \
    X(fineTrasferta, FineTrasferta, "fineTrasferta", DateTime, ARG)                                \
    X(referenteEmail, ReferenteEmail, "referenteEmail", Text, ARG)                                 \
    X(dataInizioAssenzaGiust, DataInizioAssenzaGiust, "dataInizioAssenzaGiust", DateTime, ARG)     \
    X(dataFineAssenzaGiust, DataFineAssenzaGiust, "dataFineAssenzaGiust", DateTime, ARG)           \
    X(tipoAssenzaGiust, TipoAssenzaGiust, "tipoAssenzaGiust", Text, ARG)                           \
    X(numeroProtocollo, NumeroProtocollo, "numeroProtocollo", Text, ARG)                           \
    X(numeroDocumenti, NumeroDocumenti, "numeroDocumenti", Whole, ARG)                             \
    X(rivalutazioneRichiesta, RivalutazioneRichiesta, "rivalutazioneRichiesta", Bool, ARG)         \
    X(rivalutazioneMotivo, RivalutazioneMotivo, "rivalutazioneMotivo", Text, ARG)                  \
    X(rivalutazioneData, RivalutazioneData, "rivalutazioneData", DateTime, ARG)

namespace orv {

// tipoRichiesta() doesn't select which keys are read. The ferie, trasferta and assenza dates sit
// in separate slots and each may be absent, in which case its getter gives an invalid QDateTime.
// Test hasInizioFerie() or isValid() before doing arithmetic with one.
class TutteLeRichiesteRecord : public FirestoreRecord {
    // A moved-from record has no block of values left, so its getters answer as if each key were
    // absent instead of failing.
    ORV_RECORD_CLASS(TutteLeRichiesteRecord, ORV_TUTTE_LE_RICHIESTE_RECORD_FIELDS)
};
// Two snapshots of one request taken before and after statoRichiesta changed are equal and hash
// alike, so compare the fields themselves to detect a change.
ORV_RECORD_HASH(TutteLeRichiesteRecord)
ORV_RECORD_BUILDER_DECL(TutteLeRichiesteRecord, ORV_TUTTE_LE_RICHIESTE_RECORD_FIELDS)

} // namespace orv
