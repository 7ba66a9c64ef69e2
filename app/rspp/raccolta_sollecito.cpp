/*
 * Builds a reminder out of data the archive page already holds. preparaSollecito reduces people,
 * company documents and appointments to the small records the text needs, then composes subject
 * and body from them and returns everything in one struct. The date and the sender's name come
 * from the caller; mittenteSollecito gives such a name.
 */
#include "rspp/raccolta_sollecito.h"

#include "backend/backend.h"

namespace orv {

PreparazioneSollecito preparaSollecito(const DatiPaginaArchivio &dati, const ConfigArchivio &config,
                                       const ScopeRspp &ambito, const QDate &oggi,
                                       const QString &mittente) {
    PreparazioneSollecito p;
    p.etichettaAmbito = ambito.etichetta();
    p.aziende = dati.aziendeAmbito;

    QList<DipendenteSollecito> dipendenti;
    QList<QList<RequisitoDoc>> perDipendente;
    for (const UsersRecord &u : dati.dipendentiAttivi) {
        // Someone with no entry in documentiPerDipendente is still added, with docPersonaDi
        // working on a default value.
        dipendenti.append({NomeDipendenteRspp(u).nomeRspp(), u.azienda(),
                           docPersonaDi(dati.documentiPerDipendente.value(u.reference().id()))});
        // Grows in step with dipendenti: entry i holds the requirements of person i, so neither
        // list may skip someone alone.
        perDipendente << requisitiDellaPersona(config.requisiti, u);
    }
    const QList<DipSollecito> perSollecito = dipendentiPerSollecito(
        dipendenti, oggi, config.requisiti.obbligatori, config.requisiti.fascicolo, perDipendente);

    QList<DocAziendaleSollecito> aziendali;
    for (const DocumentiRecord &d : dati.documentiAziendali) {
        if (!dati.superati.contains(d.reference().id()))
            aziendali.append({d.azienda(), etichettaTipo(d.sottocategoria(), d.categoria()),
                              dataSe(d.hasDataScadenza(), d.dataScadenza())});
    }

    for (const UsersRecord &u : dati.referentiHr)
        p.destinatari.append({u.reference().id(), NomeDipendenteRspp(u).nomeRspp(), u.email()});

    const QList<PersonaDocumenti> persone = personeArchivio(dati);
    const ConfigIncarichi incarichi = config.configIncarichi();
    // The same companies and people are checked at two dates, oggi and orizzonteIncarichi(oggi).
    // incarichiInScadenza needs both results, and today's list also goes into the text by itself.
    const QList<IncaricoScoperto> scopertiOggi =
        _incarichiScoperti(dati.aziendeAmbito, persone, oggi, incarichi);
    const QList<IncaricoScoperto> inScadenza =
        incarichiInScadenza(scopertiOggi, _incarichiScoperti(dati.aziendeAmbito, persone,
                                                             orizzonteIncarichi(oggi), incarichi));

    QList<AttesoSollecito> assenti;
    for (const AttesoAssente &a : attesiAssenti(dati.documentiAziendali, dati.aziendeAmbito,
                                                dati.superati, config.requisiti.profili, oggi))
        assenti.append({a.azienda, etichettaTipo(a.sottocategoria, a.categoria)});

    p.oggetto = oggettoSollecito(p.etichettaAmbito, oggi);
    p.testo = bozzaSollecito(p.etichettaAmbito, assenti, aziendali, perSollecito, mittente,
                             inScadenza, scopertiOggi, oggi);
    return p;
}

QString mittenteSollecito() {
    const std::optional<UsersRecord> record = currentUserRecord();
    return record ? NomeDipendenteRspp(*record).nomeRspp() : QString();
}

} // namespace orv
