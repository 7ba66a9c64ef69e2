#pragma once

#include "platform/core/stream.h"

namespace orv {

// Whether the last read of the signed-in account's users record failed
// (refused or unreadable) with no record read since. Kept beside the
// record itself; a page that waits for the record says so while the read is
// tried again.
bool letturaRecordUtenteFallita();
void impostaLetturaRecordUtenteFallita(bool fallita);
// Every change of that state, the current one first.
core::Stream<bool> letturaRecordUtenteFallitaStream();

} // namespace orv
