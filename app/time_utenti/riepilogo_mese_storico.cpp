/*
 * Adds up a month of history days into worked days, clock-ins, absence days and total hours. Each
 * day's hours text goes through minutiDaHM, and the sum stays in signed minutes until the end.
 */
#include "time_utenti/riepilogo_mese_storico.h"

#include <QStringList>

#include <cstdlib>

namespace orv {

int minutiDaHM(const QString &testo) {
    QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    int segno = 1;
    if (t.startsWith(QLatin1Char('-'))) {
        segno = -1;
        // The sign comes off first and is applied to the whole sum, so "-1:30" gives -90 and not
        // -30. A second sign, as in "--1:30", leaves a negative hour and gives 0.
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    const QStringList parti = t.split(QLatin1Char(':'));
    if (parti.size() != 2)
        return 0;
    // QString::toInt accepts blanks around the number and a sign before it.
    const int ore = parti[0].trimmed().toInt();
    const int minuti = parti[1].trimmed().toInt();
    if (ore < 0 || minuti < 0)
        return 0;
    return segno * (ore * 60 + minuti);
}

RiepilogoMese riepilogoMese(const QList<GiornoRiepilogo> &giorni) {
    RiepilogoMese r;
    long long minuti = 0;
    for (const GiornoRiepilogo &g : giorni) {
        int conta = !g.timbrature.isEmpty() ? int(g.timbrature.size()) : g.numTimb.value_or(0);
        // A night shift's second day with one clock-in drops to 0 and is not a worked day; with
        // three it counts 2.
        if (g.notturno)
            conta = std::max(0, conta - 1);
        if (conta > 0) {
            ++r.giorniLavorati;
            r.timbrature += conta;
        }
        if (!g.assenzaTipo.trimmed().isEmpty())
            ++r.giorniAssenza;
        minuti += minutiDaHM(g.effettivoHM);
    }
    const long long assoluti = std::llabs(minuti);
    r.oreTotali = (minuti < 0 ? QStringLiteral("-") : QString()) +
                  QStringLiteral("%1:%2")
                      .arg(assoluti / 60, 2, 10, QLatin1Char('0'))
                      .arg(assoluti % 60, 2, 10, QLatin1Char('0'));
    return r;
}

} // namespace orv
