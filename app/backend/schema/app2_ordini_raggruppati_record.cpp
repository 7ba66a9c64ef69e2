/*
 * Expands the definitions of the "app2OrdiniRaggruppati" record and its builder from the header's
 * table.
 */
#include "backend/schema/app2_ordini_raggruppati_record.h"

namespace orv {

ORV_RECORD_DEFINE(App2OrdiniRaggruppatiRecord, "app2OrdiniRaggruppati")
ORV_RECORD_BUILDER_DEFINE(App2OrdiniRaggruppatiRecord, ORV_APP2_ORDINI_RAGGRUPPATI_RECORD_FIELDS)

} // namespace orv
