/*
 * Defines GruppiAziendeRsppRecord under "gruppiAziendeRspp", and its builder from the header's
 * list.
 */
#include "backend/schema/gruppi_aziende_rspp_record.h"

namespace orv {

ORV_RECORD_DEFINE(GruppiAziendeRsppRecord, "gruppiAziendeRspp")
ORV_RECORD_BUILDER_DEFINE(GruppiAziendeRsppRecord, ORV_GRUPPI_AZIENDE_RSPP_RECORD_FIELDS)

} // namespace orv
