/*
 * Binds TimeComputoGiornalieroRecord to the "timeComputoGiornaliero" collection and defines its
 * map builder.
 */
#include "backend/schema/time_computo_giornaliero_record.h"

namespace orv {

ORV_RECORD_DEFINE(TimeComputoGiornalieroRecord, "timeComputoGiornaliero")
ORV_RECORD_BUILDER_DEFINE(TimeComputoGiornalieroRecord, ORV_TIME_COMPUTO_GIORNALIERO_RECORD_FIELDS)

} // namespace orv
