/*
 * Holds the rules for an employee's personal hours, with no widget and no database access of its
 * own. fineCalcolataPersonale mixes the edited fields with the account that was read to get the
 * end of the day; mappaOrariPersonali starts from that end and turns the fields into the update
 * map.
 */
#include "componenti_a/componenti/hr/pannello_orari_utente/logica_pannello_orari.h"

#include "amministrazione/logica_orari.h"
#include "tessel_flow/utils/custom_functions.h"

namespace orv {

namespace {

std::optional<qint64> intero(const std::optional<QString> &testo) {
    return testo ? leggiIntero(*testo) : std::nullopt;
}

} // namespace

// Blanks count as empty, so a field of spaces passes; only text that doesn't parse as hours is
// refused.
bool oreGiornaliereNonValide(const QString &ore) {
    const QString testo = ore.trimmed();
    return !testo.isEmpty() && !parseOreGiornaliere(testo);
}

std::optional<QDateTime> fineCalcolataPersonale(const CampiOrariPersonali &campi,
                                                const std::optional<UsersRecord> &letto) {
    std::optional<QDateTime> inizio = campi.inizioGiornata;
    if (!inizio && letto && letto->hasInizioGiornata())
        inizio = letto->inizioGiornata();
    std::optional<double> ore = parseOreGiornaliere(campi.ore.trimmed());
    if (!ore && letto)
        ore = letto->oreLavoroStandard();
    bool conPausa = false;
    if (campi.pausaMax)
        conPausa = *campi.pausaMax;
    else if (letto)
        conPausa = letto->pausaMax();
    // Minutes that can't be read fall back like missing ones: with a stored 30 the result is 30,
    // without an account it is 0.
    std::optional<qint64> minuti = intero(campi.pausaMaxMinuti);
    if (!minuti)
        minuti = letto ? letto->pausaMaxM() : 0;
    return fineGiornataCalcolata(inizio, ore, conPausa, minuti);
}

db::Map mappaOrariPersonali(const CampiOrariPersonali &campi,
                            const std::optional<UsersRecord> &letto, const QDateTime &adesso) {
    // The calculated end wins; the end held in the fields is written only when the calculation
    // gives none.
    std::optional<QDateTime> fine = fineCalcolataPersonale(campi, letto);
    if (!fine)
        fine = campi.fineGiornata;
    return createUsersRecordData({
        .modificatoDaAmministrazione = adesso,
        .oreLavoroStandard = parseOreGiornaliere(campi.ore.trimmed()),
        .inizioGiornata = campi.inizioGiornata,
        .fineGiornata = fine,
        .pausaPranzo = campi.pausaPranzo,
        .snapPausaP = intero(campi.snapPausa),
        .inizioPausaP = campi.inizioPausa,
        .finePausaP = campi.finePausa,
        .pausaMax = campi.pausaMax,
        .pausaMaxM = intero(campi.pausaMaxMinuti),
    });
}

} // namespace orv
