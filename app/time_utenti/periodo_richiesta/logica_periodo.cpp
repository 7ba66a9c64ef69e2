/*
 * Picks the period covering a day and writes it as text, judging days in Rome time. The period is
 * found by indiceAssenzaDelGiorno(), so both lookups agree on which request covers a day.
 */
#include "time_utenti/periodo_richiesta/logica_periodo.h"

#include "platform/core/clock.h"

namespace orv {

std::optional<PeriodoAssenza> periodoDelGiorno(const QList<PeriodoAssenza> &periodi,
                                               const QDateTime &giorno) {
    const std::optional<int> indice = indiceAssenzaDelGiorno(periodi, giorno);
    if (!indice)
        return std::nullopt;
    return periodi.at(*indice);
}

QString ggmm(const QDate &giorno) {
    return QStringLiteral("%1/%2")
        .arg(giorno.day(), 2, 10, QLatin1Char('0'))
        .arg(giorno.month(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> testoPeriodo(const QDateTime &inizio, const QDateTime &fine) {
    const QDate primo = core::romeDate(inizio);
    const QDate ultimo = core::romeDate(fine);
    // A period within one day gives no text, and neither does one that ends before it starts.
    if (!(ultimo > primo))
        return std::nullopt;
    const QString freccia = QStringLiteral(" → ");
    if (primo.year() == ultimo.year())
        return ggmm(primo) + freccia + ggmm(ultimo);
    // Across a new year both ends carry the year: 28/12/2024 → 03/01/2025.
    const auto conAnno = [](const QDate &d) {
        return ggmm(d) + QLatin1Char('/') + QString::number(d.year());
    };
    return conAnno(primo) + freccia + conAnno(ultimo);
}

QString etichettaConPeriodo(const QString &etichetta, const std::optional<QString> &periodo) {
    if (!periodo)
        return etichetta;
    // The colon moves to the end: "Ferie:" with "10/03 → 12/03" gives "Ferie 10/03 → 12/03:".
    if (etichetta.endsWith(QLatin1Char(':')))
        return etichetta.chopped(1) + QLatin1Char(' ') + *periodo + QLatin1Char(':');
    return etichetta + QLatin1Char(' ') + *periodo;
}

} // namespace orv
