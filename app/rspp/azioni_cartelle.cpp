#include "rspp/azioni_cartelle.h"

#include "rspp/azioni_archivio.h"
#include "rspp/menu_cartelle.h"
#include "rspp/popup_sollecito.h"

#include <QBoxLayout>

namespace orv {

void installaAzioniCartelle() {
    AzioniArchivio &azioni = azioniArchivio();
    azioni.creaGruppo = bottoneCreaGruppo;
    azioni.lineaAzioni = [](QBoxLayout *linea, QWidget *parent, const DatiPaginaArchivio &dati) {
        if (QWidget *sollecito = bottoneSollecito(parent, dati))
            linea->addWidget(sollecito);
    };
}

} // namespace orv
