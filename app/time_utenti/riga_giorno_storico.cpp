/*
 * Turns the raw values of one history day into short Italian texts: a compact date and the list of
 * detail chips.
 */
#include "time_utenti/riga_giorno_storico.h"

#include "platform/core/clock.h"

#include <array>

namespace orv {

QString dataCompatta(const QDateTime &data) {
    static const std::array<const char *, 7> giorni = {"lun", "mar", "mer", "gio",
                                                       "ven", "sab", "dom"};
    const QDate giorno = core::romeDate(data);
    // dayOfWeek() runs from 1 for Monday to 7, so a Wednesday reads index 2, "mer". The date must
    // be valid, because an invalid QDate gives 0 and an index outside the table.
    return QString::fromLatin1(giorni[size_t(giorno.dayOfWeek() - 1)]) + QLatin1Char(' ') +
           QString::number(giorno.day());
}

QStringList dettagliGiorno(const QString &spanAssenza, const QString &protocollo,
                           const QString &tipoAssenza, const QString &ferie, const QString &nota,
                           const QStringList &permessi, const QString &permessoAutomatico) {
    QStringList out;
    const QString tipo = tipoAssenza.trimmed();
    if (!tipo.isEmpty()) {
        const QString span = spanAssenza.trimmed();
        // The span is shown only beside an absence kind; without a kind it is dropped.
        out << (span.isEmpty() ? tipo : tipo + QStringLiteral(" \u00B7 ") + span);
    }
    if (const QString p = protocollo.trimmed(); !p.isEmpty())
        out << QStringLiteral("Prot. ") + p;
    // Leave and the automatic permit hold a duration, so "00:00" counts as nothing to show, like a
    // blank. The listed permits below skip blanks only.
    const auto durata = [&out](const QString &valore, const QString &prefisso) {
        const QString v = valore.trimmed();
        if (!v.isEmpty() && v != QLatin1String("00:00"))
            out << prefisso + v;
    };
    durata(ferie, QStringLiteral("Ferie "));
    durata(permessoAutomatico, QStringLiteral("Permesso automatico "));
    for (const QString &permesso : permessi)
        if (const QString p = permesso.trimmed(); !p.isEmpty())
            out << QStringLiteral("Permesso ") + p;
    if (const QString n = nota.trimmed(); !n.isEmpty())
        out << QStringLiteral("Nota: ") + n;
    return out;
}

} // namespace orv
