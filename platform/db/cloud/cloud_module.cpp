/*
 * Exports openCloudDatabase under a C name, passing the result through a pointer.
 */
#include "platform/db/cloud/cloud_module.h"

extern "C" __attribute__((visibility("default"))) void
orvanto_open_cloud_database(const orv::db::CloudDatabaseOptions *options,
                            orv::core::Result<std::shared_ptr<orv::db::Database>> *opened) {
    *opened = orv::db::openCloudDatabase(*options);
}
