#pragma once

#include "platform/db/embedded.h"

namespace orv::admin {

// How an import opens the embedded file: with the composite indexes the
// program declares, so that they are built while the import writes and the
// program's first start after it builds none.
db::EmbeddedOptions importOptions();

} // namespace orv::admin
