/*
 * Flattens the page's loaded data into plain values that compare with ==, one for the frame and
 * one for the data row.
 */
#include "rspp/chiave_cornice_archivio.h"

#include "rspp/requisiti_dipendenti.h"

namespace orv {

ChiaveCorniceArchivio chiaveCorniceArchivio(const DatiPaginaArchivio &dati, const ScopeRspp &ambito,
                                            QStringList incarichi, QString utente) {
    ChiaveCorniceArchivio k;
    k.statoCartelle = dati.statoCartelle;
    k.statoCategorie = dati.statoCategorie;
    k.ambito = ambito;
    // Id, name and companies become one string, so a rename or a changed company list makes the
    // key differ.
    for (const GruppiAziendeRsppRecord &c : dati.cartelle)
        k.cartelle << c.reference().id() + QLatin1Char('\n') + c.nome() + QLatin1Char('\n') +
                          c.aziende().join(QLatin1Char('\n'));
    k.aziendeSenzaCartella = dati.aziendeSenzaCartella;
    k.aziendeOfferte = dati.aziendeOfferte;
    k.aziendeAmbito = dati.aziendeAmbito;
    // Records whether there is a scope folder, not which one.
    k.cartellaAmbito = dati.cartellaAmbito.has_value();
    k.oltre30 = dati.oltre30;
    k.soloMedico = dati.soloMedico;
    k.soloDatore = dati.soloDatore;
    k.puoAprireMenuQuadro = dati.puoAprireMenuQuadro;
    k.incarichi = std::move(incarichi);
    k.utente = std::move(utente);
    return k;
}

ChiaveRigaDatiArchivio chiaveRigaDatiArchivio(const DatiPaginaArchivio &dati) {
    ChiaveRigaDatiArchivio k;
    k.aziendeAmbito = dati.aziendeAmbito;
    // A referent whose name or company changes alters the key, and so does a new order.
    for (const UsersRecord &u : dati.referentiHr)
        k.referenti << NomeDipendenteRspp(u).nomeRspp() + QLatin1Char('\n') + u.azienda();
    k.persone = dati.dipendentiAttivi.size();
    k.inScadenza = dati.conteggio.inScadenza;
    k.critici = dati.conteggio.critici;
    k.contiInAttesa = contiInAttesa(dati);
    return k;
}

// One pending read is enough to hold the counts back; any other state counts as finished.
bool contiInAttesa(const DatiPaginaArchivio &dati) {
    return dati.statoUtenti == StatoLettura::inAttesa ||
           dati.statoDocumenti == StatoLettura::inAttesa;
}

} // namespace orv
