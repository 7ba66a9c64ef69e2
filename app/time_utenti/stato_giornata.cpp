/*
 * Puts a day's clock-ins and server state into words, with one rule for today and another for past
 * days. Both read an odd number of clock-ins as a session still open, and trust an open state when
 * there are no clock-ins to check it against.
 */
#include "time_utenti/stato_giornata.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

namespace orv {

QString oraTimbratura(const QDateTime &istante) {
    return dateTimeFormat(QStringLiteral("Hm"), istante.toTimeZone(core::romeTimeZone()));
}

StatoGiornata statoGiornata(std::optional<int> conteggio, const std::optional<QString> &stato,
                            const QList<QDateTime> &timbrature) {
    StatoGiornata out;
    // Two stored clock-ins with a server count of 5 give 2; an empty list with that count gives 5;
    // with neither the result is 0.
    out.numero = !timbrature.isEmpty() ? int(timbrature.size()) : conteggio.value_or(0);
    out.haTimbrato = out.numero > 0;
    // The state must be exactly "aperto", and an absent one never matches. With three clock-ins
    // the session is open; with two it is closed although the server still says open.
    out.sessioneAperta = out.haTimbrato && stato == QStringLiteral("aperto") &&
                         (timbrature.isEmpty() || timbrature.size() % 2 == 1);
    const QString conta = out.numero == 1
                              ? QStringLiteral("1 timbratura")
                              : QString::number(out.numero) + QStringLiteral(" timbrature");
    const QString ultima = timbrature.isEmpty() ? QString() : oraTimbratura(timbrature.last());
    const QString sep = QStringLiteral(" \u00B7 ");
    if (!out.haTimbrato)
        out.testo = QStringLiteral("Oggi non hai ancora timbrato");
    else if (out.sessioneAperta && !ultima.isEmpty())
        out.testo = QStringLiteral("Sessione aperta dalle ") + ultima + sep + conta;
    else if (out.sessioneAperta)
        out.testo = QStringLiteral("Sessione aperta") + sep + conta;
    else
        out.testo = QStringLiteral("Sessione chiusa") + sep + conta;
    return out;
}

StatoStorico statoStoricoLeggibile(const QString &tipoAssenza, const QString &stato,
                                   const QList<QDateTime> &timbrature) {
    const QString tipo = tipoAssenza.trimmed();
    const QString pulito = stato.trimmed();
    const QString basso = pulito.toLower();
    const StatoStorico nessuna{QStringLiteral("Nessuna presenza"), TonoStato::neutro};
    const StatoStorico chiusa{QStringLiteral("Giornata chiusa"), TonoStato::completo};
    if (basso == QLatin1String("aperto")) {
        // Unlike today, a past day still open is something to look into, hence the warning tone.
        // An even, non-empty list overrules the server and falls to the closed result.
        if (timbrature.size() % 2 == 1 || timbrature.isEmpty())
            return {QStringLiteral("Sessione non chiusa"), TonoStato::attenzione};
        return chiusa;
    }
    if (basso == QLatin1String("chiuso"))
        return chiusa;
    // Here the absence kind explains the lack of clock-ins, so it replaces the generic text. The
    // "chiuso" case above returns earlier and ignores the kind.
    if (basso == QLatin1String("zero"))
        return tipo.isEmpty() ? nessuna : StatoStorico{tipo, TonoStato::informativo};
    // With no state at all the kind comes first, then the clock-ins: some of them without a state
    // mean the day needs checking.
    if (basso.isEmpty()) {
        if (!tipo.isEmpty())
            return {tipo, TonoStato::informativo};
        if (!timbrature.isEmpty())
            return {QStringLiteral("Giornata da verificare"), TonoStato::attenzione};
        return nessuna;
    }
    // An unknown state is shown as it came, with only its first letter raised: "in attesa" becomes
    // "In attesa".
    return {pulito.left(1).toUpper() + pulito.mid(1), TonoStato::neutro};
}

} // namespace orv
