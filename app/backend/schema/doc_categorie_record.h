#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "docCategorie" per document category. The application never writes it.
// The three maps keep only the entries of the right kind and never make a document unreadable.
#define ORV_DOC_CATEGORIE_RECORD_FIELDS(X)                                                         \
    X(categoria, Categoria, "categoria", Text, NOARG)                                              \
    X(sottocategorie, Sottocategorie, "sottocategorie", TextList, NOARG)                           \
    X(label, Label, "label", Text, NOARG)                                                          \
    X(ordine, Ordine, "ordine", Whole, NOARG)                                                      \
    X(perAzienda, PerAzienda, "perAzienda", Bool, NOARG)                                           \
    X(senzaScadenza, SenzaScadenza, "senzaScadenza", TextList, NOARG)                              \
    X(obbligatorie, Obbligatorie, "obbligatorie", TextList, NOARG)                                 \
    X(fascicolo, Fascicolo, "fascicolo", TextList, NOARG)                                          \
    X(incarichiPerTutte, IncarichiPerTutte, "incarichiPerTutte", TextList, NOARG)                  \
    X(periodicitaMesi, PeriodicitaMesi, "periodicitaMesi", WholeMap, NOARG)                        \
    X(minimiAzienda, MinimiAzienda, "minimiAzienda", WholeMap, NOARG)                              \
    X(fonti, Fonti, "fonti", TextMap, NOARG)

namespace orv {

class DocCategorieRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(DocCategorieRecord, ORV_DOC_CATEGORIE_RECORD_FIELDS)

public:
    // The subcategory never expires (exact, case-sensitive match).
    bool nonScade(const QString &sottocategoria) const {
        return senzaScadenza().contains(sottocategoria);
    }
};
ORV_RECORD_HASH(DocCategorieRecord)

} // namespace orv
