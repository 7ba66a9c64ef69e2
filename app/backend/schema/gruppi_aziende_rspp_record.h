#pragma once

#include "backend/schema/util/firestore_record.h"

// One document of "gruppiAziendeRspp" per folder in which a safety officer groups companies.
#define ORV_GRUPPI_AZIENDE_RSPP_RECORD_FIELDS(X)                                                   \
    X(rsppId, RsppId, "rsppId", Text, ARG)                                                         \
    X(nome, Nome, "nome", Text, ARG)                                                               \
    X(aziende, Aziende, "aziende", TextList, NOARG)

namespace orv {

class GruppiAziendeRsppRecord : public FirestoreRecord {
    ORV_RECORD_CLASS(GruppiAziendeRsppRecord, ORV_GRUPPI_AZIENDE_RSPP_RECORD_FIELDS)
};
ORV_RECORD_HASH(GruppiAziendeRsppRecord)
ORV_RECORD_BUILDER_DECL(GruppiAziendeRsppRecord, ORV_GRUPPI_AZIENDE_RSPP_RECORD_FIELDS)

} // namespace orv
