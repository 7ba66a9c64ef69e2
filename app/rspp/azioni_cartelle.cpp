#include "rspp/azioni_cartelle.h"

#include "rspp/azioni_archivio.h"
#include "rspp/menu_cartelle.h"

namespace orv {

void installaAzioniCartelle() {
    AzioniArchivio &azioni = azioniArchivio();
    azioni.creaGruppo = bottoneCreaGruppo;
}

} // namespace orv
