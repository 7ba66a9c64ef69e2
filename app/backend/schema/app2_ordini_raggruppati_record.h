/*
 * Declares the record of the units ordered of a dish, with its hash and builder, all from one
 * table of seven fields.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "app2OrdiniRaggruppati" per dish, day and kitchen: the units ordered.
#define ORV_APP2_ORDINI_RAGGRUPPATI_RECORD_FIELDS(X)                                               \
    X(nome, Nome, "nome", Text, ARG)                                                               \
    X(dataMenu, DataMenu, "dataMenu", DateTime, ARG)                                               \
    X(quantita, Quantita, "quantita", Whole, ARG)                                                  \
    X(ultimoAggiornamento, UltimoAggiornamento, "ultimoAggiornamento", DateTime, ARG)              \
    X(ingredienti, Ingredienti, "ingredienti", Text, ARG)                                          \
    X(categoria, Categoria, "categoria", Text, ARG)                                                \
    X(cucina, Cucina, "cucina", Text, ARG)

namespace orv {

// No field is a Ref, so a record does not point to its menu dish or to single orders: they can be
// matched only by values such as nome, dataMenu and cucina. quantita is a Whole, so it holds no
// fractions.
class App2OrdiniRaggruppatiRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(App2OrdiniRaggruppatiRecord, ORV_APP2_ORDINI_RAGGRUPPATI_RECORD_FIELDS)
};
ORV_RECORD_HASH(App2OrdiniRaggruppatiRecord)
ORV_RECORD_BUILDER_DECL(App2OrdiniRaggruppatiRecord, ORV_APP2_ORDINI_RAGGRUPPATI_RECORD_FIELDS)

} // namespace orv
