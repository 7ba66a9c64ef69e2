/*
 * Defines FerieRecord under "Ferie", whose capital matters to Firestore, and its builder.
 */
#include "backend/schema/ferie_record.h"

namespace orv {

ORV_RECORD_DEFINE(FerieRecord, "Ferie")
ORV_RECORD_BUILDER_DEFINE(FerieRecord, ORV_FERIE_RECORD_FIELDS)

} // namespace orv
