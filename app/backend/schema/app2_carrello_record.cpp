/*
 * Expands the definitions of the "app2Carrello" record and its builder.
 */
#include "backend/schema/app2_carrello_record.h"

namespace orv {

ORV_RECORD_DEFINE(App2CarrelloRecord, "app2Carrello")
ORV_RECORD_BUILDER_DEFINE(App2CarrelloRecord, ORV_APP2_CARRELLO_RECORD_FIELDS)

} // namespace orv
