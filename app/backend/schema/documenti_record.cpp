/*
 * Defines DocumentiRecord under "documenti", then its builder from the header's list.
 */
#include "backend/schema/documenti_record.h"

namespace orv {

ORV_RECORD_DEFINE(DocumentiRecord, "documenti")
ORV_RECORD_BUILDER_DEFINE(DocumentiRecord, ORV_DOCUMENTI_RECORD_FIELDS)

} // namespace orv
