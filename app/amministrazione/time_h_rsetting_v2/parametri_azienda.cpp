/*
 * Keeps an editable copy of the company parameters and turns it into the arguments of a server
 * call. The copy is filled from one record for the company's values and another for the absence
 * kinds. Edits to the threshold and the kinds go through methods that refuse steps outside their
 * limits. The edited values then pass through modifiche into the argument map, while the kinds
 * travel in an operation of their own.
 */
#include "amministrazione/time_h_rsetting_v2/parametri_azienda.h"

namespace orv {

ResultMap argomentiAggiornaAzienda(const QString &azienda, const ModificheParametriAzienda &m) {
    return {
        {QStringLiteral("operazione"), QStringLiteral("aggiornaAzienda")},
        {QStringLiteral("azienda"), azienda},
        {QStringLiteral("nfcAlertAttivo"), m.nfcAlertAttivo},
        {QStringLiteral("nfcSogliaGiorni"), m.nfcSogliaGiorni},
        {QStringLiteral("sospendiEmailHRTimbrature"), m.sospendiEmailHRTimbrature},
        {QStringLiteral("sospendiEmailTutte"), m.sospendiEmailTutte},
        {QStringLiteral("sospendiEmailOreIncomplete"), m.sospendiEmailOreIncomplete},
        {QStringLiteral("sospendiEmailRichiestePendenti"), m.sospendiEmailRichiestePendenti},
        {QStringLiteral("sospendiEmailRecapManager"), m.sospendiEmailRecapManager},
        {QStringLiteral("sospendiEmailRecapNfc"), m.sospendiEmailRecapNfc},
        {QStringLiteral("sospendiEmailScadenzeDocumenti"), m.sospendiEmailScadenzeDocumenti},
        {QStringLiteral("sospendiPromemoriaMensa"), m.sospendiPromemoriaMensa},
        {QStringLiteral("chiusureAziendali"), m.chiusureAziendali},
    };
}

ResultMap argomentiAggiornaTipologie(const QStringList &tipologie) {
    return {
        {QStringLiteral("operazione"), QStringLiteral("aggiornaTipologieAssenze")},
        {QStringLiteral("tipologie"), tipologie},
    };
}

QString testoSuccessoAzienda(const QString &azienda) {
    return QStringLiteral("Configurazione di \"%1\" salvata").arg(azienda);
}

QString testoSalvataggioParziale(const QStringList &salvati, const QString &nonSalvati) {
    // The leading full stop closes the error text placed before it, so with nothing saved the
    // result is empty and that text stands alone. Saved "A" and "B" with "C" unsaved gives ".
    // Salvati: A, B. Non salvati: C."
    if (salvati.isEmpty())
        return {};
    return QStringLiteral(". Salvati: %1. Non salvati: %2.")
        .arg(salvati.join(QStringLiteral(", ")), nonSalvati);
}

StatoParametriAzienda StatoParametriAzienda::daRecord(const std::optional<ListeRecord> &corrente,
                                                      const std::optional<ListeRecord> &tutte) {
    StatoParametriAzienda stato;
    // Without a record the defaults of the struct stay, with the alert on. A record that lacks the
    // alert key turns it off instead, while one that lacks the threshold gets 5.
    if (corrente) {
        const ListeRecord &r = *corrente;
        stato.nfcAttivo = r.hasNfcAlertAttivo() && r.nfcAlertAttivo();
        stato.soglia = r.hasNfcSogliaGiorni() ? r.nfcSogliaGiorni() : 5;
        stato.sospendiTimbrature = r.sospendiEmailHRTimbrature();
        stato.emailTutte = r.sospendiEmailTutte();
        stato.oreIncomplete = r.sospendiEmailOreIncomplete();
        stato.richiestePendenti = r.sospendiEmailRichiestePendenti();
        stato.recapManager = r.sospendiEmailRecapManager();
        stato.recapNfc = r.sospendiEmailRecapNfc();
        stato.scadenzeDocumenti = r.sospendiEmailScadenzeDocumenti();
        stato.promemoriaMensa = r.sospendiPromemoriaMensa();
        stato.chiusure = chiusureDaRecord(r.chiusureAziendali());
    }
    // Outside the branch because the kinds come from the other record and load even when corrente
    // is empty.
    stato.ricaricaTipologie(tutte);
    return stato;
}

void StatoParametriAzienda::ricaricaTipologie(const std::optional<ListeRecord> &tutte) {
    // Replaces the whole list, so kinds added or removed since the last load are lost.
    tipologie = tutte ? tutte->tipologiaAssenze() : QStringList();
}

void StatoParametriAzienda::abbassaSoglia() {
    if (puoAbbassareSoglia())
        --soglia;
}

void StatoParametriAzienda::alzaSoglia() {
    if (puoAlzareSoglia())
        ++soglia;
}

bool StatoParametriAzienda::aggiungiTipologia(const QString &testo) {
    const QString tipologia = testo.trimmed();
    // The comparison is case sensitive: with "Ferie" present, " Ferie " is refused after trimming
    // but "ferie" is added.
    if (tipologia.isEmpty() || tipologie.contains(tipologia))
        return false;
    tipologie.append(tipologia);
    return true;
}

bool StatoParametriAzienda::rimuoviTipologia(const QString &tipologia) {
    if (tipologie.size() <= 1)
        return false;
    tipologie.removeOne(tipologia);
    return true;
}

bool StatoParametriAzienda::tipologieCambiate(const std::optional<ListeRecord> &tutte) const {
    // Order counts: removing A from [A, B] and adding it again gives [B, A], which is a change.
    return tipologie != (tutte ? tutte->tipologiaAssenze() : QStringList());
}

ModificheParametriAzienda StatoParametriAzienda::modifiche() const {
    ModificheParametriAzienda m;
    m.nfcAlertAttivo = nfcAttivo;
    m.nfcSogliaGiorni = soglia;
    m.sospendiEmailHRTimbrature = sospendiTimbrature;
    m.sospendiEmailTutte = emailTutte;
    m.sospendiEmailOreIncomplete = oreIncomplete;
    m.sospendiEmailRichiestePendenti = richiestePendenti;
    m.sospendiEmailRecapManager = recapManager;
    m.sospendiEmailRecapNfc = recapNfc;
    m.sospendiEmailScadenzeDocumenti = scadenzeDocumenti;
    m.sospendiPromemoriaMensa = promemoriaMensa;
    m.chiusureAziendali = perPayload(chiusure);
    return m;
}

} // namespace orv
