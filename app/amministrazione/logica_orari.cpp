/*
 * Works out when a working day ends and reads whole numbers from text. The two functions are
 * independent and keep no state; both return none for input they cannot use. The end is summed in
 * whole minutes on local clock values and becomes a moment again only in the last step.
 */
#include "amministrazione/logica_orari.h"

#include "tessel_flow/utils/date_format.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {
constexpr qint64 kMinutiGiorno = 1440;
// Far beyond any real working day; keeps the sum of minutes inside its type.
constexpr double kMinutiLavoroMassimi = 1e9;
} // namespace

std::optional<QDateTime> fineGiornataCalcolata(const std::optional<QDateTime> &inizio,
                                               std::optional<double> ore, bool pausaMaxAttiva,
                                               std::optional<qint64> pausaMaxMinuti) {
    if (!inizio || !inizio->isValid() || !ore || !std::isfinite(*ore) || !(*ore > 0))
        return std::nullopt;
    const double minutiEsatti = std::round(*ore * 60.0); // halves away from zero
    if (minutiEsatti > kMinutiLavoroMassimi)
        return std::nullopt;
    // A missing or negative cap adds nothing, and more than a day counts as one day.
    const qint64 pausa =
        pausaMaxAttiva ? std::clamp<qint64>(pausaMaxMinuti.value_or(0), 0, kMinutiGiorno) : 0;
    const QDateTime locale = localValues(*inizio);
    const QTime ora = locale.time();
    // Minutes since local midnight: a start at 22:30 with 8 hours and a 30 minute cap gives 1350 +
    // 480 + 30 = 1860, which is one day and 420 minutes, so 07:00 on the next day. Seconds and
    // milliseconds come from the start.
    const qint64 totale = ora.hour() * 60 + ora.minute() + qint64(minutiEsatti) + pausa;
    const QTime fine(int(totale % kMinutiGiorno / 60), int(totale % 60), ora.second(), ora.msec());
    return romeDateTime(locale.date().addDays(totale / kMinutiGiorno), fine);
}

std::optional<qint64> leggiIntero(const QString &testo) {
    const QString pulito = testo.trimmed();
    for (qsizetype i = 0; i < pulito.size(); ++i) {
        const QChar c = pulito.at(i);
        const bool segno = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!segno && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // An empty text or a lone sign passes the loop and fails here, as does a number too large for
    // 64 bits.
    const qint64 valore = pulito.toLongLong(&ok);
    return ok ? std::optional<qint64>(valore) : std::nullopt;
}

} // namespace orv
