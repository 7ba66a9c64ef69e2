/*
 * Ties TimbratureRecord to the "Timbrature" collection and implements its map builder.
 */
#include "backend/schema/timbrature_record.h"

namespace orv {

ORV_RECORD_DEFINE(TimbratureRecord, "Timbrature")
ORV_RECORD_BUILDER_DEFINE(TimbratureRecord, ORV_TIMBRATURE_RECORD_FIELDS)

} // namespace orv
