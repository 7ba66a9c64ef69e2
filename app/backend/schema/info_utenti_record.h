/*
 * Gives typed access to the HR copy of an employee, with a builder made from the same field list.
 * Besides texts, numbers and dates it holds two document references, to the superior and to the
 * "quadro". Nothing here reads those referenced documents or brings this copy in line with another
 * one.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "infoUtenti" per employee of a company: the HR-side copy of a person.
// "abitudiniAlimentari" and "intolleranze" are read only when they hold texts, so that a
// document is never made unreadable by keys the HR copy does not own.
#define ORV_INFO_UTENTI_RECORD_FIELDS(X)                                                           \
    X(idUtente, IdUtente, "idUtente", Whole, ARG)                                                  \
    X(nomeUtente, NomeUtente, "nomeUtente", Text, ARG)                                             \
    X(ultimoAccesso, UltimoAccesso, "ultimoAccesso", DateTime, ARG)                                \
    X(listaAllergie, ListaAllergie, "listaAllergie", TextList, NOARG)                              \
    X(modificatoDsAmministrazione, ModificatoDsAmministrazione, "modificatoDsAmministrazione",     \
      DateTime, ARG)                                                                               \
    X(email, Email, "email", Text, ARG)                                                            \
    X(livelloGestione, LivelloGestione, "livelloGestione", Text, ARG)                              \
    X(grado, Grado, "grado", Whole, ARG)                                                           \
    X(gruppo, Gruppo, "gruppo", Text, ARG)                                                         \
    X(saltaGrado, SaltaGrado, "saltaGrado", Bool, ARG)                                             \
    X(lettera, Lettera, "lettera", Text, ARG)                                                      \
    X(superioreEmail, SuperioreEmail, "superioreEmail", Text, ARG)                                 \
    X(superiore, Superiore, "superiore", Text, ARG)                                                \
    X(quadroEmail, QuadroEmail, "quadroEmail", Text, ARG)                                          \
    X(quadro, Quadro, "quadro", Text, ARG)                                                         \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(noTimb, NoTimb, "noTimb", Bool, ARG)                                                         \
    X(superioreRef, SuperioreRef, "superioreRef", Ref, ARG)                                        \
    X(quadroRef, QuadroRef, "quadroRef", Ref, ARG)                                                 \
    X(name, Name, "name", Text, ARG)                                                               \
    X(surname, Surname, "surname", Text, ARG)                                                      \
    X(abitudiniAlimentari, AbitudiniAlimentari, "abitudiniAlimentari", LenientText, NOARG)         \
    X(intolleranze, Intolleranze, "intolleranze", LenientText, NOARG)

namespace orv {

// A superior is held in three separate entries: superioreEmail, superiore and superioreRef; the
// "quadro" has the same three. None is computed from another in this class, so changing only
// superioreRef leaves the old name and address in the document. The full name is likewise stored
// as nomeUtente beside name and surname, with nothing here that joins or splits them.
class InfoUtentiRecord : public FirestoreRecord {
    // Keys are matched as spelled in the list, so "modificatoDsAmministrazione" has to keep its
    // exact letters: correcting the key alone would stop existing documents from giving a value
    // for it. Changing abitudiniAlimentari or intolleranze from LenientText to Text would drop the
    // tolerance promised above the list.
    ORV_RECORD_CLASS(InfoUtentiRecord, ORV_INFO_UTENTI_RECORD_FIELDS)
};
// The list is a macro and ignores the namespace, so it stays visible to the .cpp, which needs it
// again to define the builder.
ORV_RECORD_HASH(InfoUtentiRecord)
ORV_RECORD_BUILDER_DECL(InfoUtentiRecord, ORV_INFO_UTENTI_RECORD_FIELDS)

} // namespace orv
