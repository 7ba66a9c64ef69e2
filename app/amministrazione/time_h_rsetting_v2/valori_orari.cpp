/*
 * Turns the text, switches and times held by the time rules form into field errors, a computed end
 * of day and the map that is written to the database. erroriNumeri and oreNonValide have to be
 * asked before mappaOrari: conversion turns unreadable text into none, just like a field not made
 * yet, so in the map the mistake can no longer be told apart. The form's display and the write
 * both use fineCalcolata, which keeps the end shown and the end stored in step.
 */
#include "amministrazione/time_h_rsetting_v2/valori_orari.h"

#include "amministrazione/logica_orari.h"
#include "tessel_flow/utils/custom_functions.h"

namespace orv {

namespace {

std::optional<qint64> interoDi(const std::optional<QString> &testo) {
    return testo ? leggiIntero(*testo) : std::nullopt;
}

std::optional<QString> erroreMinuti(const std::optional<QString> &testo) {
    if (!testo || testo->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<qint64> n = leggiIntero(*testo);
    if (!n)
        return QStringLiteral("Inserisci un numero intero");
    if (*n < 0)
        return QStringLiteral("Il valore non può essere negativo");
    // The limit itself is accepted: 1440 passes, 1441 gets this message.
    if (*n > kMinutiGiorno)
        return QStringLiteral("Al massimo %1 minuti (un giorno)").arg(kMinutiGiorno);
    return std::nullopt;
}

} // namespace

QMap<QString, QString> erroriNumeri(const ValoriOrari &valori) {
    // The table points at the fields instead of copying them. The daily hours are missing on
    // purpose of type: they may have decimals, so oreNonValide checks them.
    const std::pair<const char *, const std::optional<QString> *> campi[] = {
        {"clusterM", &valori.clusterM},         {"snapM", &valori.snapM},
        {"clusterFerie", &valori.clusterFerie}, {"pausaMaxM", &valori.pausaMaxM},
        {"snapPausaP", &valori.snapPausaP},
    };
    QMap<QString, QString> errori;
    for (const auto &[chiave, campo] : campi)
        if (const std::optional<QString> e = erroreMinuti(*campo))
            errori.insert(QString::fromLatin1(chiave), *e);
    return errori;
}

void ValoriOrari::azzeraCampiAzienda() {
    const ValoriOrari vuoti;
    // The times are copied out before the whole struct is overwritten, then put back. A new member
    // is thus cleared by default; one that must survive has to be added to both tuples, in the
    // same position.
    const auto orari = std::make_tuple(orarioInizio, orarioFine, inizioPausaP, finePausaP);
    *this = vuoti;
    std::tie(orarioInizio, orarioFine, inizioPausaP, finePausaP) = orari;
}

std::optional<double> oreDelModulo(const ValoriOrari &valori) {
    return parseOreGiornaliere(valori.giornoStandardOre.value_or(QString()).trimmed());
}

bool oreNonValide(const ValoriOrari &valori) {
    return !valori.giornoStandardOre.value_or(QString()).trimmed().isEmpty() &&
           !oreDelModulo(valori);
}

// Each input falls back on the document by itself, so typed hours of 7 combine with the document's
// start when the form has none.
std::optional<QDateTime> fineCalcolata(const ValoriOrari &valori,
                                       const std::optional<ListeRecord> &record) {
    std::optional<double> ore = oreDelModulo(valori);
    if (!ore && record)
        ore = record->giornoStandardOre();
    // The test of `record` must come first, because the argument of value_or is evaluated even
    // when the switch has a value.
    const bool pausaAttiva = valori.pausaMax.value_or(record && record->pausaMax());
    std::optional<qint64> minutiPausa = interoDi(valori.pausaMaxM);
    if (!minutiPausa && record)
        minutiPausa = record->pausaMaxM();
    std::optional<QDateTime> inizio = valori.orarioInizio;
    if (!inizio && record && record->hasOrarioInizio())
        inizio = record->orarioInizio();
    return fineGiornataCalcolata(inizio, ore, pausaAttiva, minutiPausa);
}

db::Map mappaOrari(const ValoriOrari &valori, const ListeRecord &record) {
    std::optional<QDateTime> fine = fineCalcolata(valori, record);
    // The loaded end is written only when none can be computed.
    if (!fine)
        fine = valori.orarioFine;
    ListeRecordData dati;
    dati.clusterM = interoDi(valori.clusterM);
    dati.snapM = interoDi(valori.snapM);
    dati.permStraord = valori.permStraord;
    dati.tagliaPerm = valori.tagliaPerm;
    dati.cWorked = valori.cWorked;
    dati.clusterFerie = interoDi(valori.clusterFerie);
    dati.ferieStraord = valori.ferieStraord;
    dati.tagliaFerie = valori.tagliaFerie;
    dati.orarioInizio = valori.orarioInizio;
    dati.orarioFine = fine;
    dati.giornoStandardOre = oreDelModulo(valori);
    dati.pausaMax = valori.pausaMax;
    dati.pausaMaxM = interoDi(valori.pausaMaxM);
    dati.pausaPranzo = valori.pausaPranzo;
    dati.inizioPausaP = valori.inizioPausaP;
    dati.finePausaP = valori.finePausaP;
    dati.snapPausaP = interoDi(valori.snapPausaP);
    dati.permAuto = valori.permAuto;
    dati.sabatoStraordinario = valori.sabatoStraordinario;
    dati.domenicaStraordinario = valori.domenicaStraordinario;
    dati.approvatore = valori.approvatore;
    dati.trasfForfaFest = valori.trasfForfaFest;
    dati.emailHR = valori.emailHR;
    return createListeRecordData(dati);
}

} // namespace orv
