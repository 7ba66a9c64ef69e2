/*
 * Turns an account document into typed getters for profile, organisation, working-time and consent
 * settings, and supplies the parameters for writing many of them back. A snapshot is read key by
 * key through the field list; keys outside the list aren't checked against a kind and stay
 * available in snapshotData(). The getter name and the stored name can differ: displayName() reads
 * "display_name", and .displayName in a builder call writes the same key. Queries and hand-made
 * maps need the stored name. uid() likewise comes from the "uid" key and isn't taken from the
 * document path.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "users" per sign-in account (document id = the account's uid).
#define ORV_USERS_RECORD_FIELDS(X)                                                                 \
    X(email, Email, "email", Text, ARG)                                                            \
    X(displayName, DisplayName, "display_name", Text, ARG)                                         \
    X(uid, Uid, "uid", Text, ARG)                                                                  \
    X(createdTime, CreatedTime, "created_time", DateTime, ARG)                                     \
    X(phoneNumber, PhoneNumber, "phone_number", Text, ARG)                                         \
    X(numeroID, NumeroID, "numeroID", Whole, ARG)                                                  \
    X(intolleranze, Intolleranze, "intolleranze", Text, ARG)                                       \
    X(abitudiniAlimentari, AbitudiniAlimentari, "abitudiniAlimentari", Text, ARG)                  \
    X(dataStringa, DataStringa, "dataStringa", Text, ARG)                                          \
    X(livelloGestione, LivelloGestione, "livelloGestione", Text, ARG)                              \
    X(listaAllergie, ListaAllergie, "listaAllergie", TextList, NOARG)                              \
    X(modificatoDaAmministrazione, ModificatoDaAmministrazione, "modificatoDaAmministrazione",     \
      DateTime, ARG)                                                                               \
    X(grado, Grado, "grado", Whole, ARG)                                                           \
    X(privacy, Privacy, "privacy", Bool, ARG)                                                      \
    X(dataPrivacy, DataPrivacy, "dataPrivacy", DateTime, ARG)                                      \
    X(photoUrl, PhotoUrl, "photo_url", Text, ARG)                                                  \
    X(gruppo, Gruppo, "gruppo", Text, ARG)                                                         \
    X(saltaGrado, SaltaGrado, "saltaGrado", Bool, ARG)                                             \
    X(lettera, Lettera, "lettera", Text, ARG)                                                      \
    X(superioreEmail, SuperioreEmail, "superioreEmail", Text, ARG)                                 \
    X(superiore, Superiore, "superiore", Text, ARG)                                                \
    X(quadroEmail, QuadroEmail, "quadroEmail", Text, ARG)                                          \
    X(quadro, Quadro, "quadro", Text, ARG)                                                         \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(multiAziend, MultiAziend, "multiAziend", Bool, ARG)                                          \
    X(aziendeGrup, AziendeGrup, "aziendeGrup", TextList, NOARG)                                    \
    X(noTimb, NoTimb, "noTimb", Bool, ARG)                                                         \
    X(fcmToken, FcmToken, "fcmToken", Text, ARG)                                                   \
    X(lastTokenUpdate, LastTokenUpdate, "lastTokenUpdate", DateTime, ARG)                          \
    X(platform, Platform, "platform", Text, ARG)                                                   \
    X(superioreRef, SuperioreRef, "superioreRef", Ref, ARG)                                        \
    X(quadroRef, QuadroRef, "quadroRef", Ref, ARG)                                                 \
    X(pendingCount, PendingCount, "pendingCount", Whole, ARG)                                      \
    X(name, Name, "name", Text, ARG)                                                               \
    X(surname, Surname, "surname", Text, ARG)                                                      \
    X(consensoSibe, ConsensoSibe, "consensoSibe", Bool, ARG)                                       \
    X(onOff, OnOff, "onOff", Bool, ARG)                                                            \
    X(dataConsensoSibe, DataConsensoSibe, "dataConsensoSibe", DateTime, ARG)                       \
    X(timbPausAuto, TimbPausAuto, "timbPausAuto", Bool, ARG)                                       \
    X(straordinarioForfe, StraordinarioForfe, "straordinarioForfe", Bool, ARG)                     \
    X(orarioPersonalizzato, OrarioPersonalizzato, "orarioPersonalizzato", Bool, ARG)               \
    X(ingressoFlex, IngressoFlex, "ingressoFlex", Bool, ARG)                                       \
    X(ingressoFlexM, IngressoFlexM, "ingressoFlexM", Whole, ARG)                                   \
    X(oreLavoroStandard, OreLavoroStandard, "oreLavoroStandard", Decimal, ARG)                     \
    X(inizioGiornata, InizioGiornata, "inizioGiornata", DateTime, ARG)                             \
    X(fineGiornata, FineGiornata, "fineGiornata", DateTime, ARG)                                   \
    X(pausaPranzo, PausaPranzo, "pausaPranzo", Bool, ARG)                                          \
    X(snapPausaP, SnapPausaP, "snapPausaP", Whole, ARG)                                            \
    X(inizioPausaP, InizioPausaP, "inizioPausaP", DateTime, ARG)                                   \
    X(finePausaP, FinePausaP, "finePausaP", DateTime, ARG)                                         \
    X(pausaMax, PausaMax, "pausaMax", Bool, ARG)                                                   \
    X(pausaMaxM, PausaMaxM, "pausaMaxM", Whole, ARG)                                               \
    X(aziendeGestiteRspp, AziendeGestiteRspp, "aziendeGestiteRspp", TextList, NOARG)               \
    X(accountCollegati, AccountCollegati, "accountCollegati", TextList, NOARG)                     \
    X(isRspp, IsRspp, "isRspp", Bool, ARG)                                                         \
    X(figureEsterne, FigureEsterne, "figureEsterne", TextList, NOARG)                              \
    X(aziendeSeguiteMedico, AziendeSeguiteMedico, "aziendeSeguiteMedico", TextList, NOARG)         \
    X(incaricoAl, IncaricoAl, "incaricoAl", Text, NOARG)                                           \
    X(datoreDi, DatoreDi, "datoreDi", Text, NOARG)                                                 \
    X(accountServizio, AccountServizio, "accountServizio", Bool, ARG)                              \
    X(puoUsareSibe, PuoUsareSibe, "puoUsareSibe", Bool, ARG)                                       \
    X(mansioneOperativa, MansioneOperativa, "mansioneOperativa", Text, NOARG)

namespace orv {

// The flags default to false when absent, so noTimb() can't tell an unset key from one stored as
// false; hasNoTimb() can. A flag and its related number are independent too: ingressoFlex() may be
// true while ingressoFlexM() gives 0 because that key is missing. inizioPausaP() and finePausaP()
// return invalid date-times when absent, whatever pausaPranzo() says.
class UsersRecord : public FirestoreRecord {
    // The kinds decide which values a document may hold. privacy() accepts only a stored yes/no,
    // and superioreRef() only a document reference, while superiore() and superioreEmail() are
    // plain texts that nothing here keeps in step with it. Because the fields are read at
    // construction, one wrong value, say a number under "email", makes fromSnapshot() fail for the
    // whole account. On a live getDocument() stream that is an error event, and a later readable
    // snapshot delivers a record again.
    ORV_RECORD_CLASS(UsersRecord, ORV_USERS_RECORD_FIELDS)
};
// Builder arguments are checked against the kind at compile time: .oreLavoroStandard = 8 is held
// as 8.0, while .grado = 2.5 or .grado = true doesn't compile. Values such as false, 0 and an
// empty text count as present and are written. An invalid date-time or reference is skipped, so
// passing QDateTime() for .dataPrivacy leaves the key out of the map; removing a stored value
// takes a field transform. The TextList keys, incaricoAl, datoreDi and mansioneOperativa have no
// parameter.
ORV_RECORD_HASH(UsersRecord)
ORV_RECORD_BUILDER_DECL(UsersRecord, ORV_USERS_RECORD_FIELDS)

} // namespace orv
