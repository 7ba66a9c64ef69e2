/*
 * Derives the canteen's fixed moments and weekday name from any instant by first taking its Rome
 * date, so the time of day passed in makes no difference. The optional variants hand a missing day
 * back as missing.
 */
#include "tessel_flow/utils/custom_functions_mensa.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

#include <QTimeZone>

namespace orv {

namespace {

QDateTime alleOre(const QDate &giorno, int ora) {
    return romeDateTime(giorno, QTime(ora, 0));
}

} // namespace

QDateTime dataMenu(const QDateTime &giorno) {
    return alleOre(core::romeDate(giorno), 13);
}

QDateTime dataTakeaway(const QDateTime &giorno) {
    return alleOre(core::romeDate(giorno), 9);
}

QDateTime dataOrdinabile(const QDateTime &giorno) {
    const QDate data = core::romeDate(giorno);
    // A Monday goes back three days to Friday; any other day goes back one, so a Wednesday gives
    // 14:00 on Tuesday.
    const int indietro = data.dayOfWeek() == Qt::Monday ? 3 : 1;
    return alleOre(data.addDays(-indietro), 14);
}

QString giornoTecnicoEn(const QDateTime &giorno) {
    static const char *const kGiorni[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
    // dayOfWeek counts from 1 for Monday, the table from 0.
    return QString::fromLatin1(kGiorni[core::romeDate(giorno).dayOfWeek() - 1]);
}

std::optional<QDateTime> mensaInizioGiorno2(const std::optional<QDateTime> &giorno) {
    if (!giorno)
        return std::nullopt;
    return QDateTime(core::romeDate(*giorno), QTime(0, 0), QTimeZone::utc());
}

std::optional<QDateTime> mensaFineGiorno(const std::optional<QDateTime> &giorno) {
    if (!giorno)
        return std::nullopt;
    return alleOre(core::romeDate(*giorno), 0).addSecs(24 * 60 * 60);
}

} // namespace orv
