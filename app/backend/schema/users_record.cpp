/*
 * Points UsersRecord at the "users" collection and defines its map builder.
 */
#include "backend/schema/users_record.h"

namespace orv {

ORV_RECORD_DEFINE(UsersRecord, "users")
ORV_RECORD_BUILDER_DEFINE(UsersRecord, ORV_USERS_RECORD_FIELDS)

} // namespace orv
