#pragma once

namespace orv {

// Gives the archive page its folder button, action-line pills and reminder,
// and the referents of its data row.
void installaAzioniCartelle();

} // namespace orv
