#pragma once

#include "rspp/dati_archivio.h"
#include "rspp/sollecito_rspp.h"

namespace orv {

// A reminder ready for its dialog.
struct PreparazioneSollecito {
    QString etichettaAmbito;
    QStringList aziende;
    QList<HrSollecito> destinatari;
    QString oggetto;
    QString testo;
};

// Gathers the reminder from the page data, as shown at this moment.
PreparazioneSollecito preparaSollecito(const DatiPaginaArchivio &dati, const ConfigArchivio &config,
                                       const ScopeRspp &ambito, const QDate &oggi,
                                       const QString &mittente);

// The signed-in user's archive name; "" when his record is not loaded.
QString mittenteSollecito();

} // namespace orv
