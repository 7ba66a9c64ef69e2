/*
 * Binds RichiestaTrasfertaRecord to "richiestaTrasferta"; no builder is defined for it.
 */
#include "backend/schema/richiesta_trasferta_record.h"

namespace orv {

ORV_RECORD_DEFINE(RichiestaTrasfertaRecord, "richiestaTrasferta")

} // namespace orv
