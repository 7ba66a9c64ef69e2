/*
 * Holds the date and text rules behind recomputing a period, as free functions without shared
 * state. Dates are reduced to their calendar day in Rome before being compared or printed, so the
 * device's time zone does not alter the result. The current time is a parameter, which lets the
 * closed-month rule give the same answer for the same input. Other functions turn server replies
 * into counts and the chosen person into the form the server takes.
 */
#include "amministrazione/ricalcolo_periodo_logic.h"

#include "platform/core/clock.h"

#include <cmath>

namespace orv {

QString testoEstremoScelto(EstremoScelto estremo) {
    return estremo == EstremoScelto::inizio ? QStringLiteral("EstremoScelto.inizio")
                                            : QStringLiteral("EstremoScelto.fine");
}

// The end comes before the start in the parameters but after it in the result. With start 10 March
// and end 5 March, having picked the end gives 5 to 5 March, and having picked the start gives 10
// to 10 March. Equal ends, or a missing one, are returned unchanged.
PeriodoAllineato allineaPeriodo(const std::optional<QDateTime> &fine,
                                const std::optional<QDateTime> &inizio, EstremoScelto scelto) {
    if (inizio && fine && *inizio > *fine) {
        if (scelto == EstremoScelto::fine)
            return {fine, fine};
        return {inizio, inizio};
    }
    return {inizio, fine};
}

QDateTime fineElencoGiorni(const QDateTime &finePeriodo) {
    // The day is added to the date, not to the time, because a Rome day can last 23 or 25 hours.
    // For 30 March 2025, when clocks go forward, the result is 31 March at 00:00; midnight plus 24
    // hours would give 01:00.
    return QDateTime(core::romeDate(finePeriodo).addDays(1), QTime(0, 0), core::romeTimeZone());
}

// The month is the one in Rome: 31 March 2025 at 22:30 UTC is already 1 April there and counts as
// April.
bool _stessoMese(const QDateTime &a, const QDateTime &b) {
    const QDate da = core::romeDate(a);
    const QDate db = core::romeDate(b);
    return da.year() == db.year() && da.month() == db.month();
}

bool periodoToccaMesiChiusi(const QDateTime &inizio, const QDateTime &fine,
                            const QDateTime &adesso) {
    // With adesso on 10 May, 1 to 31 May gives false and 28 April to 3 May gives true. An end in a
    // later month also gives true.
    return !(_stessoMese(inizio, adesso) && _stessoMese(fine, adesso));
}

QString confermaRicalcolo(const QString &azienda, const QDateTime &inizio, const QDateTime &fine,
                          const QDateTime &adesso) {
    // Only the start's month enters the text, even when the period spans several. From 28 April to
    // 3 May 2025, seen in May, the company name is followed by "/2025-04/MESE_CHIUSO".
    const QDate d = core::romeDate(inizio);
    QString testo = azienda + QStringLiteral("/%1-%2")
                                  .arg(d.year(), 4, 10, QLatin1Char('0'))
                                  .arg(d.month(), 2, 10, QLatin1Char('0'));
    if (periodoToccaMesiChiusi(inizio, fine, adesso))
        testo += QStringLiteral("/MESE_CHIUSO");
    return testo;
}

QString messaggioDialogoRicalcolo(const QString &azienda, const QDateTime &inizio,
                                  const QDateTime &fine, bool mesiChiusi, int giorni, int utenti) {
    // Singular wording is used for exactly 1, so 0 reads as "0 giorni". mesiChiusi is not checked
    // against the dates: the caller must pass a value that agrees with periodoToccaMesiChiusi.
    QString testo = giorni == 1 ? QStringLiteral("Verrà ricalcolato 1 giorno")
                                : QStringLiteral("Verranno ricalcolati %1 giorni").arg(giorni);
    testo +=
        utenti == 1 ? QStringLiteral(" di 1 utente") : QStringLiteral(" di %1 utenti").arg(utenti);
    testo += QStringLiteral(" per ") + azienda + QStringLiteral(" dal ") + _formattaData(inizio) +
             QStringLiteral(" al ") + _formattaData(fine) + QLatin1Char('.');
    if (mesiChiusi)
        testo += QStringLiteral("\n\n\u26A0\uFE0F Il periodo include mesi già chiusi: il ricalcolo "
                                "usa la configurazione DI OGGI e può cambiare valori già "
                                "esportati in paghe.");
    return testo;
}

// Decides by the stored type, without parsing text: the string "5" gives 0, as do null and
// booleans. A double is cut towards zero, so 2.9 gives 2 and -2.9 gives -2, while NaN gives 0. A
// list of three elements gives 3.
int comeIntero(const QVariant &valore) {
    switch (valore.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<int>(valore.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valore.toDouble();
        // Out-of-range replies count as nothing rather than overflowing.
        return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? static_cast<int>(std::trunc(d))
                                                               : 0;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return static_cast<int>(valore.toList().size());
    default:
        return 0;
    }
}

QString _formattaData(const QDateTime &data) {
    const QDate d = core::romeDate(data);
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

QString dataPerServer(const QDateTime &data) {
    return core::romeDate(data).toString(QStringLiteral("yyyy-MM-dd"));
}

// A 0 passes through as "0", so personaConNumero has to be asked before this value is sent.
std::optional<QString> idUtentePerServer(const std::optional<qint64> &idUtente) {
    if (!idUtente)
        return std::nullopt;
    return QString::number(*idUtente);
}

bool personaConNumero(const std::optional<qint64> &idUtente) {
    // No person gives true, 12 gives true, 0 and negative numbers give false.
    return !idUtente || *idUtente > 0;
}

QString domandaCompletaCalendario(const QString &azienda, const std::optional<qint64> &idUtente,
                                  const QString &nomeUtente, const QDateTime &inizio,
                                  const QDateTime &fine) {
    // Day and month are not padded here, unlike in _formattaData: 5 March 2025 reads 5/3/2025.
    const auto dMy = [](const QDateTime &t) {
        const QDate d = core::romeDate(t);
        return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
    };
    QString chi;
    // The id alone decides whether the question is about everyone; without it nomeUtente is
    // ignored. A person with an empty name gets the generic wording.
    if (!idUtente)
        chi = QStringLiteral("TUTTI i dipendenti di ") + azienda;
    else
        chi = nomeUtente.isEmpty() ? QStringLiteral("il dipendente scelto") : nomeUtente;
    return QStringLiteral("Aggiungo i giorni senza timbrature per ") + chi +
           QStringLiteral(" dal ") + dMy(inizio) + QStringLiteral(" al ") + dMy(fine) +
           QLatin1Char('?');
}

} // namespace orv
