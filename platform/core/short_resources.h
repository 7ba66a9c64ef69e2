#pragma once

#include "platform/core/result.h"

namespace orv::core {

// A thread the work needs could not start: too many threads or processes for
// the user, or no room left for its stack. Said as such, never as the work's
// own failure (a wrong password, a damaged file).
Error threadNotStarted();

// Memory ran short. Made once when the program loads: saying it copies two
// shared texts and allocates nothing, so it can be said where memory is gone.
const Error &memoryShort();

} // namespace orv::core
