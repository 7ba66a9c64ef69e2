#pragma once

#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QString>

#include <memory>

namespace orv::admin {

// A cloud database named on the command line instead of a file:
// "firestore://HOST:PORT/PROJECT". On a loopback host it is the database's
// emulator, reached as its owner; any other host is the cloud service over TLS,
// with the access token of the environment variable ORVANTO_ACCESS_TOKEN.
bool isCloudTarget(const QString &argument);
core::Result<std::shared_ptr<db::Database>> openCloudTarget(const QString &argument);
// The project of a cloud target (PROJECT), empty for any other argument.
QString cloudProjectOf(const QString &argument);

} // namespace orv::admin
