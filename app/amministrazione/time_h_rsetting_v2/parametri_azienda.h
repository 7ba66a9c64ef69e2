#pragma once

#include "backend/schema/liste_record.h"
#include "components/chiusure_aziendali/chiusure_aziendali.h"
#include "custom_code/actions/result_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace orv {

// What the company sections send for the server to verify and store.
struct ModificheParametriAzienda {
    bool nfcAlertAttivo = true;
    qint64 nfcSogliaGiorni = 5;
    bool sospendiEmailHRTimbrature = false;
    bool sospendiEmailTutte = false;
    bool sospendiEmailOreIncomplete = false;
    bool sospendiEmailRichiestePendenti = false;
    bool sospendiEmailRecapManager = false;
    bool sospendiEmailRecapNfc = false;
    bool sospendiEmailScadenzeDocumenti = false;
    bool sospendiPromemoriaMensa = false;
    QVariantList chiusureAziendali;
};

// The arguments of "gestisciListe", in the order the server reads them.
ResultMap argomentiAggiornaAzienda(const QString &azienda, const ModificheParametriAzienda &m);
ResultMap argomentiAggiornaTipologie(const QStringList &tipologie);
QString testoSuccessoAzienda(const QString &azienda);
// What follows the error of a later step of the save: the parts earlier steps
// kept and those not saved ("" when nothing was saved).
QString testoSalvataggioParziale(const QStringList &salvati, const QString &nonSalvati);

// The local copy the sections edit. Flags mean "suspended" as the stored keys do.
struct StatoParametriAzienda {
    bool nfcAttivo = true;
    qint64 soglia = 5;
    bool sospendiTimbrature = false;
    bool emailTutte = false;
    bool oreIncomplete = false;
    bool richiestePendenti = false;
    bool recapManager = false;
    bool recapNfc = false;
    bool scadenzeDocumenti = false;
    bool promemoriaMensa = false;
    QList<PeriodoChiusura> chiusure;
    QStringList tipologie;

    static StatoParametriAzienda daRecord(const std::optional<ListeRecord> &corrente,
                                          const std::optional<ListeRecord> &tutte);
    void ricaricaTipologie(const std::optional<ListeRecord> &tutte);

    bool puoAbbassareSoglia() const { return soglia > 1; }
    bool puoAlzareSoglia() const { return soglia < 30; }
    void abbassaSoglia();
    void alzaSoglia();

    // Trimmed; an empty or already present kind is not added (false).
    bool aggiungiTipologia(const QString &testo);
    // Refused (false) when it is the last kind.
    bool rimuoviTipologia(const QString &tipologia);
    bool tipologieCambiate(const std::optional<ListeRecord> &tutte) const;

    ModificheParametriAzienda modifiche() const;
};

} // namespace orv
