/*
 * Orders saved conversations and builds the title and day label each one is listed with. These are
 * pure functions: the current time comes in as an argument, so equal input gives equal output.
 */
#include "sibe_chat/logica_sessioni.h"

#include "tessel_flow/utils/date_format.h"

#include <algorithm>

namespace orv {

QList<SessioneSibe> ordinaSessioni(const QList<SessioneSibe> &sessioni) {
    QList<SessioneSibe> ordinate = sessioni;
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [](const SessioneSibe &a, const SessioneSibe &b) {
                         // Two conversations without a date compare as equal, and the stable sort
                         // leaves them in input order. For example none, 10:00, none, 12:00
                         // becomes 12:00, 10:00, none, none.
                         if (!a.ultimoMessaggio || !b.ultimoMessaggio)
                             return a.ultimoMessaggio.has_value() && !b.ultimoMessaggio;
                         return *a.ultimoMessaggio > *b.ultimoMessaggio;
                     });
    return ordinate;
}

QString titoloSessione(const QString &titolo) {
    const QString pulito = titolo.trimmed();
    return pulito.isEmpty() ? QStringLiteral("Nuova conversazione") : pulito;
}

QString titoloSessioneConContesto(const SessioneSibe &sessione) {
    if (sessione.titoloContesto.isEmpty())
        return titoloSessione(sessione.titolo);
    return QStringLiteral("📄 ") + sessione.titoloContesto + QStringLiteral(" · ") +
           titoloSessione(sessione.titolo);
}

QString etichettaDataSessione(const std::optional<QDateTime> &data, const QDateTime &adesso) {
    if (!data || !data->isValid())
        return {};
    const QDateTime locale = localValues(*data);
    const QDate giorno = locale.date();
    const QDate oggi = localValues(adesso).date();
    // Counted between calendar days, not in hours: 23:50 seen at 00:10 is already "ieri". A future
    // day gives a negative number and falls through to the plain date.
    const qint64 giorniFa = giorno.daysTo(oggi);
    if (giorniFa == 0)
        return QStringLiteral("oggi ") + locale.toString(QStringLiteral("HH:mm"));
    if (giorniFa == 1)
        return QStringLiteral("ieri");
    if (giorno.year() == oggi.year())
        return giorno.toString(QStringLiteral("dd/MM"));
    return giorno.toString(QStringLiteral("dd/MM/")) + QString::number(giorno.year());
}

} // namespace orv
