/*
 * Binds AziendePubblicheRecord to the "aziendePubbliche" name and supplies its out-of-line record
 * definitions.
 */
#include "backend/schema/aziende_pubbliche_record.h"

namespace orv {

ORV_RECORD_DEFINE(AziendePubblicheRecord, "aziendePubbliche")

} // namespace orv
