/*
 * Declares the cart record, its hash and its builder from one table of sixteen fields. A row gives
 * the member's name, its capitalized form, the key in the document, the kind of value and an ARG
 * mark. The class and the builder take the same table, so a field is added or removed there and
 * not in several lists.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "app2Carrello" per employee, menu day and kitchen: the employee's cart.
#define ORV_APP2_CARRELLO_RECORD_FIELDS(X)                                                         \
    X(dataCreazione, DataCreazione, "dataCreazione", DateTime, ARG)                                \
    X(userRifRef, UserRifRef, "userRifRef", Ref, ARG)                                              \
    X(numIdUser, NumIdUser, "numIdUser", Whole, ARG)                                               \
    X(menuRifRef, MenuRifRef, "menuRifRef", Ref, ARG)                                              \
    X(ordiniRifRef, OrdiniRifRef, "ordiniRifRef", Ref, ARG)                                        \
    X(conteggioProdotti, ConteggioProdotti, "conteggioProdotti", Whole, ARG)                       \
    X(subTotale, SubTotale, "subTotale", Decimal, ARG)                                             \
    X(dataMenu, DataMenu, "dataMenu", DateTime, ARG)                                               \
    X(orarioUltimoAgg, OrarioUltimoAgg, "orarioUltimoAgg", DateTime, ARG)                          \
    X(statoCarrello, StatoCarrello, "statoCarrello", Whole, ARG)                                   \
    X(takeaway, Takeaway, "takeaway", Decimal, ARG)                                                \
    X(totaleUnita, TotaleUnita, "totaleUnita", Whole, ARG)                                         \
    X(subTotale2, SubTotale2, "subTotale2", Decimal, ARG)                                          \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(dataTakeaway, DataTakeaway, "dataTakeaway", DateTime, ARG)                                   \
    X(cucina, Cucina, "cucina", Text, ARG)

namespace orv {

// The user is held three ways, as reference, number and name, and the table does not tie them
// together. takeaway is a Decimal, not a flag, and stands apart from the DateTime dataTakeaway.
class App2CarrelloRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(App2CarrelloRecord, ORV_APP2_CARRELLO_RECORD_FIELDS)
};
// Follows the class because it names it; the builder below takes the same table as its definition
// in the .cpp file.
ORV_RECORD_HASH(App2CarrelloRecord)
ORV_RECORD_BUILDER_DECL(App2CarrelloRecord, ORV_APP2_CARRELLO_RECORD_FIELDS)

} // namespace orv
