#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "aziendePubbliche" per company of the register. The application never
// writes it.
#define ORV_AZIENDE_PUBBLICHE_RECORD_FIELDS(X)                                                     \
    X(azienda, Azienda, "azienda", Text, NOARG)                                                    \
    X(rsppRiferimento, RsppRiferimento, "rsppRiferimento", Text, NOARG)                            \
    X(tipo, Tipo, "tipo", Text, NOARG)                                                             \
    X(gestori, Gestori, "gestori", TextList, NOARG)

namespace orv {

class AziendePubblicheRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(AziendePubblicheRecord, ORV_AZIENDE_PUBBLICHE_RECORD_FIELDS)

public:
    // A consultancy studio rather than a customer company.
    bool isStudio() const { return tipo() == QStringLiteral("studio"); }
};
ORV_RECORD_HASH(AziendePubblicheRecord)

} // namespace orv
