/*
 * Binds RichiesteTimbratureRecord to "richiesteTimbrature"; no builder is defined for it.
 */
#include "backend/schema/richieste_timbrature_record.h"

namespace orv {

ORV_RECORD_DEFINE(RichiesteTimbratureRecord, "richiesteTimbrature")

} // namespace orv
