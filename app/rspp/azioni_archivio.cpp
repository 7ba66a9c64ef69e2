/*
 * Holds the one hook table of the process, created empty on first call.
 */
#include "rspp/azioni_archivio.h"

namespace orv {

AzioniArchivio &azioniArchivio() {
    static AzioniArchivio azioni;
    return azioni;
}

} // namespace orv
