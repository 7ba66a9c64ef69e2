#pragma once

#include "rspp/ambito_rspp.h"
#include "rspp/dati_archivio.h"

#include <QString>
#include <QStringList>

namespace orv {

// What the archive page's frame (header, scope chips, filter column and bar)
// shows of the data, as a plain value: a live change that leaves it equal
// refills the lists and keeps every frame widget.
struct ChiaveCorniceArchivio {
    StatoLettura statoCartelle = StatoLettura::inAttesa;
    StatoLettura statoCategorie = StatoLettura::inAttesa;
    ScopeRspp ambito;
    // Each folder as id, name and companies: the chips and the folder menu.
    QStringList cartelle;
    QStringList aziendeSenzaCartella;
    QStringList aziendeOfferte;
    QStringList aziendeAmbito;
    bool cartellaAmbito = false;
    bool oltre30 = false;
    bool soloMedico = false;
    bool soloDatore = false;
    bool puoAprireMenuQuadro = false;
    // The role filter's choices.
    QStringList incarichi;
    QString utente;

    bool operator==(const ChiaveCorniceArchivio &) const = default;
};

ChiaveCorniceArchivio chiaveCorniceArchivio(const DatiPaginaArchivio &dati, const ScopeRspp &ambito,
                                            QStringList incarichi, QString utente);

// What the data row shows: its referents are read again only when this changes.
struct ChiaveRigaDatiArchivio {
    QStringList aziendeAmbito;
    // Each known HR referent as name and company.
    QStringList referenti;
    qsizetype persone = 0;
    int inScadenza = 0;
    int critici = 0;
    // The counts are not known before the people's documents are read.
    bool contiInAttesa = false;

    bool operator==(const ChiaveRigaDatiArchivio &) const = default;
};

ChiaveRigaDatiArchivio chiaveRigaDatiArchivio(const DatiPaginaArchivio &dati);
// Whether the people or their documents are still to be read: no verdict yet.
bool contiInAttesa(const DatiPaginaArchivio &dati);

} // namespace orv
