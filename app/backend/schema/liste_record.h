/*
 * Gathers a company's settings into one typed record, from working hours and breaks to e-mail
 * switches and safety data. One field list feeds the class and the builder, and each entry ties an
 * accessor name to its stored key and value kind. The class body adds nothing beyond the macro's
 * expansion: it states no range for a number and no fallback from a company's document to the
 * shared "TUTTE" one. Code that uses a setting therefore has to pick the right document first and
 * decide for itself what an absent value means.
 */
#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "liste" per company (found by "azienda"); the one whose "azienda" is
// "TUTTE" holds the settings shared by all companies.
#define ORV_LISTE_RECORD_FIELDS(X)                                                                 \
    X(allergeni, Allergeni, "allergeni", TextList, NOARG)                                          \
    X(apportoCalorico, ApportoCalorico, "apportoCalorico", TextList, NOARG)                        \
    X(numeroID, NumeroID, "numeroID", WholeList, NOARG)                                            \
    X(email, Email, "email", TextList, NOARG)                                                      \
    X(grado, Grado, "grado", WholeList, NOARG)                                                     \
    X(gruppo, Gruppo, "gruppo", TextList, NOARG)                                                   \
    X(lettera, Lettera, "lettera", TextList, NOARG)                                                \
    X(livelli1, Livelli1, "livelli1", TextList, NOARG)                                             \
    X(livelli2e3, Livelli2e3, "livelli2e3", TextList, NOARG)                                       \
    X(clusterM, ClusterM, "clusterM", Whole, ARG)                                                  \
    X(snapM, SnapM, "snapM", Whole, ARG)                                                           \
    X(azienda, Azienda, "azienda", Text, ARG)                                                      \
    X(permStraord, PermStraord, "permStraord", Bool, ARG)                                          \
    X(tagliaPerm, TagliaPerm, "tagliaPerm", Bool, ARG)                                             \
    X(cWorked, CWorked, "cWorked", Bool, ARG)                                                      \
    X(clusterFerie, ClusterFerie, "clusterFerie", Whole, ARG)                                      \
    X(ferieStraord, FerieStraord, "ferieStraord", Bool, ARG)                                       \
    X(tagliaFerie, TagliaFerie, "tagliaFerie", Bool, ARG)                                          \
    X(orarioInizio, OrarioInizio, "orarioInizio", DateTime, ARG)                                   \
    X(orarioFine, OrarioFine, "orarioFine", DateTime, ARG)                                         \
    X(giornoStandardOre, GiornoStandardOre, "giornoStandardOre", Decimal, ARG)                     \
    X(pausaMax, PausaMax, "pausaMax", Bool, ARG)                                                   \
    X(pausaMaxM, PausaMaxM, "pausaMaxM", Whole, ARG)                                               \
    X(aziendeGrup, AziendeGrup, "aziendeGrup", TextList, NOARG)                                    \
    X(chiusureAziendali, ChiusureAziendali, "chiusureAziendali", AnyList, NOARG)                   \
    X(pausaPranzo, PausaPranzo, "pausaPranzo", Bool, ARG)                                          \
    X(inizioPausaP, InizioPausaP, "inizioPausaP", DateTime, ARG)                                   \
    X(finePausaP, FinePausaP, "finePausaP", DateTime, ARG)                                         \
    X(snapPausaP, SnapPausaP, "snapPausaP", Whole, ARG)                                            \
    X(permAuto, PermAuto, "permAuto", Bool, ARG)                                                   \
    X(sabatoStraordinario, SabatoStraordinario, "sabatoStraordinario", Bool, ARG)                  \
    X(domenicaStraordinario, DomenicaStraordinario, "domenicaStraordinario", Bool, ARG)            \
    X(approvatore, Approvatore, "approvatore", Text, ARG)                                          \
    X(trasfForfaFest, TrasfForfaFest, "trasfForfaFest", Bool, ARG)                                 \
    X(emailHR, EmailHR, "emailHR", Text, ARG)                                                      \
    X(tipologiaAssenze, TipologiaAssenze, "tipologiaAssenze", TextList, NOARG)                     \
    X(nfcAlertAttivo, NfcAlertAttivo, "nfcAlertAttivo", Bool, NOARG)                               \
    X(nfcSogliaGiorni, NfcSogliaGiorni, "nfcSogliaGiorni", Whole, NOARG)                           \
    X(sospendiEmailHRTimbrature, SospendiEmailHRTimbrature, "sospendiEmailHRTimbrature", Bool,     \
      NOARG)                                                                                       \
    X(sospendiEmailTutte, SospendiEmailTutte, "sospendiEmailTutte", Bool, NOARG)                   \
    X(sospendiEmailOreIncomplete, SospendiEmailOreIncomplete, "sospendiEmailOreIncomplete", Bool,  \
      NOARG)                                                                                       \
    X(sospendiEmailRichiestePendenti, SospendiEmailRichiestePendenti,                              \
      "sospendiEmailRichiestePendenti", Bool, NOARG)                                               \
    X(sospendiEmailRecapManager, SospendiEmailRecapManager, "sospendiEmailRecapManager", Bool,     \
      NOARG)                                                                                       \
    X(sospendiEmailRecapNfc, SospendiEmailRecapNfc, "sospendiEmailRecapNfc", Bool, NOARG)          \
    X(sospendiEmailScadenzeDocumenti, SospendiEmailScadenzeDocumenti,                              \
      "sospendiEmailScadenzeDocumenti", Bool, NOARG)                                               \
    X(intervalloControlloNormativaMesi, IntervalloControlloNormativaMesi,                          \
      "intervalloControlloNormativaMesi", Whole, NOARG)                                            \
    X(incarichiRichiesti, IncarichiRichiesti, "incarichiRichiesti", TextList, NOARG)               \
    X(incarichiEsclusi, IncarichiEsclusi, "incarichiEsclusi", TextList, NOARG)                     \
    X(ateco, Ateco, "ateco", Text, NOARG)                                                          \
    X(atecoDescrizione, AtecoDescrizione, "atecoDescrizione", Text, NOARG)                         \
    X(tipoAttivita, TipoAttivita, "tipoAttivita", Text, NOARG)                                     \
    X(rischioFormazione, RischioFormazione, "rischioFormazione", Text, NOARG)                      \
    X(sorveglianzaSanitariaPerTutti, SorveglianzaSanitariaPerTutti,                                \
      "sorveglianzaSanitariaPerTutti", Bool, NOARG)                                                \
    X(mansioniConSorveglianza, MansioniConSorveglianza, "mansioniConSorveglianza", TextList,       \
      NOARG)                                                                                       \
    X(documentiAttesi, DocumentiAttesi, "documentiAttesi", TextList, NOARG)                        \
    X(minimiIncarichi, MinimiIncarichi, "minimiIncarichi", CountMap, NOARG)                        \
    X(attestatiPerTutti, AttestatiPerTutti, "attestatiPerTutti", TextList, NOARG)                  \
    X(gruppoTariffaInail, GruppoTariffaInail, "gruppoTariffaInail", Text, NOARG)                   \
    X(voceTariffaInail, VoceTariffaInail, "voceTariffaInail", Text, NOARG)                         \
    X(indiceInfortunistico, IndiceInfortunistico, "indiceInfortunistico", Decimal, NOARG)          \
    X(profiloAggiornatoIl, ProfiloAggiornatoIl, "profiloAggiornatoIl", DateTime, NOARG)            \
    X(profiloFonte, ProfiloFonte, "profiloFonte", Text, NOARG)                                     \
    X(controlloNormativoScaduto, ControlloNormativoScaduto, "controlloNormativoScaduto", Bool,     \
      NOARG)                                                                                       \
    X(sospendiPromemoriaMensa, SospendiPromemoriaMensa, "sospendiPromemoriaMensa", Bool, NOARG)    \
    X(pacchettoRspp, PacchettoRspp, "pacchettoRspp", Bool, NOARG)                                  \
    X(caricaAncheIdentici, CaricaAncheIdentici, "caricaAncheIdentici", Bool, NOARG)                \
    X(tipo, Tipo, "tipo", Text, NOARG)                                                             \
    X(datoreLavoroUid, DatoreLavoroUid, "datoreLavoroUid", Text, NOARG)

namespace orv {

// The field list is one logical line, and that shapes how it can be edited. Every line but the
// last must end in a backslash with nothing after it. Lines are joined before comments are
// removed, so a "//" comment inside the list would swallow all the entries that follow it. An
// entry may be wrapped, as sospendiEmailHRTimbrature is, and still counts as one. The name is
// given twice, as in cWorked and CWorked, because the preprocessor cannot change the case of a
// letter.
class ListeRecord : public FirestoreRecord {
    // The last argument of an entry is chosen field by field and does not follow from the kind:
    // permAuto and nfcAlertAttivo are both Bool, yet the first has ARG and the second NOARG. Lists
    // and maps have NOARG throughout, and so does every entry from tipologiaAssenze to the end. A
    // new entry needs this choice made on purpose, not copied from its neighbour.
    ORV_RECORD_CLASS(ListeRecord, ORV_LISTE_RECORD_FIELDS)
};
// Related settings are independent keys, and Firestore does not force a document to hold all of
// them. pausaMax can be true while pausaMaxM is absent, and inizioPausaP can be present without
// finePausaP, so a reader has to cope with half a pair. orarioInizio, orarioFine and the two break
// times are of kind DateTime and so carry a date as well as a time of day; comparing them whole
// compares the dates too.
ORV_RECORD_HASH(ListeRecord)
ORV_RECORD_BUILDER_DECL(ListeRecord, ORV_LISTE_RECORD_FIELDS)

} // namespace orv
