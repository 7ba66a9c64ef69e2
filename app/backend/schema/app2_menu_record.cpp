/*
 * Expands the definitions of the "app2Menu" record and its builder.
 */
#include "backend/schema/app2_menu_record.h"

namespace orv {

ORV_RECORD_DEFINE(App2MenuRecord, "app2Menu")
ORV_RECORD_BUILDER_DEFINE(App2MenuRecord, ORV_APP2_MENU_RECORD_FIELDS)

} // namespace orv
