/*
 * Declares the record of an order line, with its hash and builder, from one table of thirteen
 * fields. The table is passed whole to the class and to the builder, so a new row reaches both.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "app2Ordini" per ordered dish (an order line of one unit).
#define ORV_APP2_ORDINI_RECORD_FIELDS(X)                                                           \
    X(nome, Nome, "nome", Text, ARG)                                                               \
    X(prezzo, Prezzo, "prezzo", Decimal, ARG)                                                      \
    X(dataMenu, DataMenu, "dataMenu", DateTime, ARG)                                               \
    X(dataCreazione, DataCreazione, "dataCreazione", DateTime, ARG)                                \
    X(userRifRef, UserRifRef, "userRifRef", Ref, ARG)                                              \
    X(numIdUser, NumIdUser, "numIdUser", Whole, ARG)                                               \
    X(menuRifRef, MenuRifRef, "menuRifRef", Ref, ARG)                                              \
    X(quantita, Quantita, "quantita", Whole, ARG)                                                  \
    X(categoria, Categoria, "categoria", Text, ARG)                                                \
    X(ingredienti, Ingredienti, "ingredienti", Text, ARG)                                          \
    X(numeroUnita, NumeroUnita, "numeroUnita", Whole, ARG)                                         \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(cucina, Cucina, "cucina", Text, ARG)

namespace orv {

// The dish's name and price have the keys "nome" and "prezzo" here but "name" and "price" in
// "app2Menu", so copying a dish needs the keys mapped. The line holds its own values beside
// menuRifRef, and a later change to the menu document does not alter them by itself. quantita and
// numeroUnita are separate keys.
class App2OrdiniRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(App2OrdiniRecord, ORV_APP2_ORDINI_RECORD_FIELDS)
};
ORV_RECORD_HASH(App2OrdiniRecord)
ORV_RECORD_BUILDER_DECL(App2OrdiniRecord, ORV_APP2_ORDINI_RECORD_FIELDS)

} // namespace orv
