/*
 * Holds the decisions behind the request sheets as functions without widgets: who receives a
 * request, how moments are built and written, what a picker's outcome does to a period, and which
 * texts are accepted. Days and times are built in Rome's time zone, and an absent value travels as
 * an empty optional.
 */
#include "componenti_a/componenti/componenti_time/logica_richieste.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

namespace orv {

Referente referenteRichiesta(const std::optional<UsersRecord> &utente) {
    if (!utente)
        return {};
    // Grade 1 alone is not enough: with saltaGrado set, the request goes to the quadro like that
    // of the other grades.
    if (utente->grado() == 1 && !utente->saltaGrado())
        return {utente->superioreEmail(), utente->superiore()};
    return {utente->quadroEmail(), utente->quadro()};
}

QString idUtenteRichiesta(const std::optional<UsersRecord> &utente) {
    if (!utente || utente->numeroID() == 0)
        return {};
    return QString::number(utente->numeroID());
}

QString testoDataOraLocale(const QDateTime &momento) {
    const QDateTime locale = localValues(momento);
    const QDate d = locale.date();
    const QTime t = locale.time();
    // Each field is padded with zeros to a fixed width, so 5 March 2026 at 9:05 reads "2026-03-05
    // 09:05:00.000".
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

// An invalid moment is treated like a missing one, so it is never formatted as a date.
std::optional<QString> testoDataOraLocale(const std::optional<QDateTime> &momento) {
    if (!momento || !momento->isValid())
        return std::nullopt;
    return testoDataOraLocale(*momento);
}

QDateTime adessoLocale() {
    return core::clock().now().toTimeZone(core::romeTimeZone());
}

QDateTime giornoLocale(QDate giorno) {
    return QDateTime(giorno, QTime(0, 0), core::romeTimeZone());
}

// Seconds and milliseconds are dropped: 09:30:45 becomes 09:30:00.000.
QDateTime momentoLocale(QDate giorno, QTime ora) {
    return QDateTime(giorno, QTime(ora.hour(), ora.minute()), core::romeTimeZone());
}

std::optional<QDateTime> inizioDopoScelta(const std::optional<QDateTime> &precedente,
                                          const std::optional<QDateTime> &scelto) {
    if (scelto)
        return scelto;
    if (precedente)
        return adessoLocale();
    return std::nullopt;
}

std::optional<QDateTime> fineDopoScelta(const std::optional<QDateTime> &precedente,
                                        const std::optional<QDateTime> &scelto,
                                        const std::optional<QDateTime> &inizio) {
    if (scelto)
        return scelto;
    // The start may itself be empty, in which case the end is cleared too.
    if (precedente)
        return inizio;
    return std::nullopt;
}

bool fineOrariaPrimaDellInizio(const std::optional<QDateTime> &inizio,
                               const std::optional<QDateTime> &fine) {
    return inizio && fine && *fine < *inizio;
}

std::optional<QString> controlloCliente(const QString &testo) {
    if (testo.isEmpty())
        return kCampoObbligatorio;
    // Exactly 100 characters pass; 101 give the message with "currently 101".
    if (testo.size() > 100)
        return QStringLiteral("Maximum 100 characters allowed, currently %1.").arg(testo.size());
    return std::nullopt;
}

std::optional<QString> controlloObbligatorio(const QString &testo) {
    if (testo.isEmpty())
        return kCampoObbligatorio;
    return std::nullopt;
}

bool tipoAssenzaOraria(const QString &tipo) {
    return tipo == QLatin1String("Legge 104/92") || tipo == QLatin1String("Congedo parentale");
}

} // namespace orv
