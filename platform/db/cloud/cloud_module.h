#pragma once

// The cloud backend as a module loaded when a program first needs it: gRPC,
// protobuf and their libraries are mapped only by a program on the cloud
// backend. The module exports one function under this name.

#include "platform/core/result.h"
#include "platform/db/cloud/cloud_database.h"
#include "platform/db/database.h"

#include <memory>

namespace orv::db {

using CloudModuleOpen = void (*)(const CloudDatabaseOptions *options,
                                 core::Result<std::shared_ptr<Database>> *opened);

inline constexpr const char *kCloudModuleEntry = "orvanto_open_cloud_database";
inline constexpr const char *kCloudModuleName = "orvanto_cloud_database";

} // namespace orv::db
