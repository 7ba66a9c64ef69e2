/*
 * Binds RichiesteRecord to "Richieste", spelled with a capital; no builder follows.
 */
#include "backend/schema/richieste_record.h"

namespace orv {

ORV_RECORD_DEFINE(RichiesteRecord, "Richieste")

} // namespace orv
