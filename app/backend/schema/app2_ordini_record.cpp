/*
 * Expands the definitions of the "app2Ordini" record and its builder.
 */
#include "backend/schema/app2_ordini_record.h"

namespace orv {

ORV_RECORD_DEFINE(App2OrdiniRecord, "app2Ordini")
ORV_RECORD_BUILDER_DEFINE(App2OrdiniRecord, ORV_APP2_ORDINI_RECORD_FIELDS)

} // namespace orv
