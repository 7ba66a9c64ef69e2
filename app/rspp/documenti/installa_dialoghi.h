#pragma once

namespace orv {

// Gives the archive page its document dialogs (the hooks of azioniArchivio()).
void installaDialoghiDocumenti();

} // namespace orv
