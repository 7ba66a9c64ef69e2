#pragma once

#include "platform/core/stream.h"

namespace orv {

// Whether the signed-in account's users record could not be had: its last
// read failed (refused or unreadable), or creating it was refused, with no
// record read since. Kept beside the record itself; a page that waits for
// the record says so while the read is tried again or the record awaited.
bool letturaRecordUtenteFallita();
void impostaLetturaRecordUtenteFallita(bool fallita);
// Every change of that state, the current one first.
core::Stream<bool> letturaRecordUtenteFallitaStream();

} // namespace orv
