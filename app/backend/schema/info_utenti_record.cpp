/*
 * Defines InfoUtentiRecord under "infoUtenti", and its builder from the shared list.
 */
#include "backend/schema/info_utenti_record.h"

namespace orv {

ORV_RECORD_DEFINE(InfoUtentiRecord, "infoUtenti")
ORV_RECORD_BUILDER_DEFINE(InfoUtentiRecord, ORV_INFO_UTENTI_RECORD_FIELDS)

} // namespace orv
