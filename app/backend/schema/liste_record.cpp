/*
 * Defines ListeRecord under "liste", and its builder from the long shared list.
 */
#include "backend/schema/liste_record.h"

namespace orv {

ORV_RECORD_DEFINE(ListeRecord, "liste")
ORV_RECORD_BUILDER_DEFINE(ListeRecord, ORV_LISTE_RECORD_FIELDS)

} // namespace orv
