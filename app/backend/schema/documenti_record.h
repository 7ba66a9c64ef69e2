/*
 * Gives typed access to an archived document stored in Firestore. A single field list feeds both
 * the class and its builder, so an entry added there reaches the two together. Each entry pairs an
 * accessor name with the stored key and the kind of value expected under it.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "documenti" per archived document.
#define ORV_DOCUMENTI_RECORD_FIELDS(X)                                                             \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(categoria, Categoria, "categoria", Text, ARG)                                                \
    X(sottocategoria, Sottocategoria, "sottocategoria", Text, ARG)                                 \
    X(titolo, Titolo, "titolo", Text, ARG)                                                         \
    X(fileUrl, FileUrl, "fileUrl", Text, ARG)                                                      \
    X(fileName, FileName, "fileName", Text, ARG)                                                   \
    X(percorsoStorage, PercorsoStorage, "percorsoStorage", Text, ARG)                              \
    X(hash, Hash, "hash", Text, ARG)                                                               \
    X(dataCaricamento, DataCaricamento, "dataCaricamento", DateTime, ARG)                          \
    X(dataEmissione, DataEmissione, "dataEmissione", DateTime, ARG)                                \
    X(dataScadenza, DataScadenza, "dataScadenza", DateTime, ARG)                                   \
    X(stato, Stato, "stato", Text, ARG)                                                            \
    X(caricatoDa, CaricatoDa, "caricatoDa", Text, ARG)                                             \
    X(ruoloCaricamento, RuoloCaricamento, "ruoloCaricamento", Text, ARG)                           \
    X(ocrProcessato, OcrProcessato, "ocrProcessato", Bool, ARG)                                    \
    X(userId, UserId, "userId", Text, ARG)                                                         \
    X(assenzaId, AssenzaId, "assenzaId", Text, ARG)

namespace orv {

// haFile() looks only at whether the two texts are filled and does not check that the file still
// exists. With an empty percorsoStorage and a filled fileUrl it gives true; with only a fileName
// it gives false.
class DocumentiRecord : public FirestoreRecord {
    // The accessors that haFile() calls come from this expansion. The label below sets the access
    // of haFile() whatever access the macro ends with.
    ORV_RECORD_CLASS(DocumentiRecord, ORV_DOCUMENTI_RECORD_FIELDS)

public:
    // There is a file to open: a storage path, else a download address.
    bool haFile() const { return !percorsoStorage().isEmpty() || !fileUrl().isEmpty(); }
};
// The builder declared on the next line and the one defined in the .cpp must be given the same
// field list.
ORV_RECORD_HASH(DocumentiRecord)
ORV_RECORD_BUILDER_DECL(DocumentiRecord, ORV_DOCUMENTI_RECORD_FIELDS)

} // namespace orv
