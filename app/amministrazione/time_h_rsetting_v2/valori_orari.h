#pragma once

#include "backend/schema/liste_record.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace orv {

// The values the time rules form holds for one company. Each is none until its row
// is first drawn, then made from the document shown, and from then on kept.
struct ValoriOrari {
    std::optional<QString> emailHR;
    std::optional<QString> clusterM;
    std::optional<QString> snapM;
    std::optional<QString> clusterFerie;
    std::optional<QString> giornoStandardOre;
    std::optional<QString> pausaMaxM;
    std::optional<QString> snapPausaP;
    std::optional<bool> permStraord;
    std::optional<bool> tagliaPerm;
    std::optional<bool> cWorked;
    std::optional<bool> ferieStraord;
    std::optional<bool> tagliaFerie;
    std::optional<bool> pausaMax;
    std::optional<bool> permAuto;
    std::optional<bool> sabatoStraordinario;
    std::optional<bool> domenicaStraordinario;
    std::optional<bool> trasfForfaFest;
    std::optional<bool> pausaPranzo;
    std::optional<QString> approvatore;
    // Loaded with the company; the pickers change them.
    std::optional<QDateTime> orarioInizio;
    std::optional<QDateTime> orarioFine;
    std::optional<QDateTime> inizioPausaP;
    std::optional<QDateTime> finePausaP;

    // Forgets what was made from the previous company's document (the times stay:
    // they are loaded again with the next company).
    void azzeraCampiAzienda();
};

// The daily hours typed in the form: none when the field is empty, not made yet,
// or unreadable.
std::optional<double> oreDelModulo(const ValoriOrari &valori);
// The field holds text that is not a number of daily hours.
bool oreNonValide(const ValoriOrari &valori);
// The minutes of a day: no minutes field may hold more.
inline constexpr qint64 kMinutiGiorno = 24 * 60;
// The error of each minutes field of the form (by its key) that holds text other
// than a whole number from 0 to a day's minutes; empty when all can be written.
// An empty field keeps the stored value and is no error.
QMap<QString, QString> erroriNumeri(const ValoriOrari &valori);

// The end of the day from the form's values, falling back on the document's.
std::optional<QDateTime> fineCalcolata(const ValoriOrari &valori,
                                       const std::optional<ListeRecord> &record);
// The direct write of the time rules into `record`'s document: absent keys keep
// their stored value.
db::Map mappaOrari(const ValoriOrari &valori, const ListeRecord &record);

} // namespace orv
