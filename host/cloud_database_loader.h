#pragma once

#include "platform/core/result.h"
#include "platform/db/cloud/cloud_database.h"
#include "platform/db/database.h"

#include <memory>

namespace orv::host {

// Opens the cloud database through its module, loaded on this first use
// from the program's folder (or the build's). Fails with "unavailable" when
// the module cannot be loaded.
core::Result<std::shared_ptr<db::Database>>
openCloudDatabaseModule(const db::CloudDatabaseOptions &options);

} // namespace orv::host
