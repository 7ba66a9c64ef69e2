/*
 * Declares the record of a dish on the menu, with its hash and builder, from one table of fields.
 * The rows feed both the class and the builder, so the two stay in step. Every row but the last
 * must end in a backslash, or the macro stops there.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "app2Menu" per dish on one day's menu of one kitchen.
#define ORV_APP2_MENU_RECORD_FIELDS(X)                                                             \
    X(name, Name, "name", Text, ARG)                                                               \
    X(price, Price, "price", Decimal, ARG)                                                         \
    X(onSale, OnSale, "on_sale", Bool, ARG)                                                        \
    X(dataMenu, DataMenu, "dataMenu", DateTime, ARG)                                               \
    X(categoria, Categoria, "categoria", Text, ARG)                                                \
    X(ingredienti, Ingredienti, "ingredienti", Text, ARG)                                          \
    X(numeroUnita, NumeroUnita, "numeroUnita", Whole, ARG)                                         \
    X(abitudiniAlimentari, AbitudiniAlimentari, "abitudiniAlimentari", Text, ARG)                  \
    X(allergie, Allergie, "allergie", Text, ARG)                                                   \
    X(dataTakeaway, DataTakeaway, "dataTakeaway", DateTime, ARG)                                   \
    X(dataOrdinabile, DataOrdinabile, "dataOrdinabile", DateTime, ARG)                             \
    X(allergieLista, AllergieLista, "allergieLista", TextList, NOARG)                              \
    X(giornoMenu, GiornoMenu, "giornoMenu", Text, ARG)                                             \
    X(apportoCalorico, ApportoCalorico, "apportoCalorico", TextList, NOARG)                        \
    X(cucina, Cucina, "cucina", Text, ARG)

namespace orv {

// onSale is the one field whose key, "on_sale", differs from its member name. allergie is one text
// and allergieLista a list of texts: two separate keys, so a change to one does not reach the
// other. apportoCalorico is a list of texts too, not a number; these two lists are the rows marked
// NOARG.
class App2MenuRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(App2MenuRecord, ORV_APP2_MENU_RECORD_FIELDS)
};
ORV_RECORD_HASH(App2MenuRecord)
ORV_RECORD_BUILDER_DECL(App2MenuRecord, ORV_APP2_MENU_RECORD_FIELDS)

} // namespace orv
