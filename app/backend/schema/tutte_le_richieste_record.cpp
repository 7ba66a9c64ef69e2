/*
 * Names the "tutteLeRichieste" collection for TutteLeRichiesteRecord and defines its map builder.
 */
#include "backend/schema/tutte_le_richieste_record.h"

namespace orv {

ORV_RECORD_DEFINE(TutteLeRichiesteRecord, "tutteLeRichieste")
ORV_RECORD_BUILDER_DEFINE(TutteLeRichiesteRecord, ORV_TUTTE_LE_RICHIESTE_RECORD_FIELDS)

} // namespace orv
