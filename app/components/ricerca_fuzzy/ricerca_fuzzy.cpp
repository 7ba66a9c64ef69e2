/*
 * Scores a term against a searched text, lower being closer. The cheap tests run first, from best
 * score to worst, and the Jaro–Winkler comparison is left for terms that none of them settles.
 */
#include "components/ricerca_fuzzy/ricerca_fuzzy.h"

#include <QVector>

namespace orv {

double similaritaJaroWinkler(const QString &a, const QString &b) {
    if (a == b)
        return 1.0;
    const qsizetype la = a.size();
    const qsizetype lb = b.size();
    if (la == 0 || lb == 0)
        return 0.0;
    // Equal characters match only this far apart: two texts of 6 give 2, while lengths up to 3
    // give 0, the same position.
    const qsizetype finestra = std::max<qsizetype>(0, std::max(la, lb) / 2 - 1);
    QVector<bool> presaA(la, false), presaB(lb, false);
    qsizetype uguali = 0;
    for (qsizetype i = 0; i < la; ++i) {
        const qsizetype da = std::max<qsizetype>(0, i - finestra);
        const qsizetype a_ = std::min(lb, i + finestra + 1);
        for (qsizetype j = da; j < a_; ++j) {
            if (presaB[j] || a[i] != b[j])
                continue;
            presaA[i] = presaB[j] = true;
            ++uguali;
            break;
        }
    }
    if (uguali == 0)
        return 0.0;
    qsizetype scambi = 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i < la; ++i) {
        if (!presaA[i])
            continue;
        // Both sides hold the same number of marks, so k finds one before the end of b.
        while (!presaB[k])
            ++k;
        if (a[i] != b[k])
            ++scambi;
        ++k;
    }
    const double m = double(uguali);
    // Each swapped pair was counted twice, hence the half. "martha" and "marhta" have 6 matches
    // and 2 in `scambi`: (1 + 1 + 5/6) / 3 = 0.944, and the shared prefix of 3 lifts it to 0.961.
    const double jaro = (m / double(la) + m / double(lb) + (m - double(scambi) / 2.0) / m) / 3.0;
    qsizetype prefisso = 0;
    while (prefisso < std::min<qsizetype>({4, la, lb}) && a[prefisso] == b[prefisso])
        ++prefisso;
    return jaro + double(prefisso) * 0.1 * (1.0 - jaro);
}

double punteggioFuzzy(const QString &termine, const QString &testo) {
    const QString t = termine.toLower();
    const QString q = testo.toLower();
    if (t == q)
        return 0.0;
    // The 2.0 of a one-letter term lies above the default threshold of 1.5, so cercaFuzzy drops
    // it.
    if (q.isEmpty())
        return t.size() > 1 ? 0.5 : 2.0;
    if (t.startsWith(q))
        return 0.5;
    if (t.contains(q))
        return 1.0;
    // Staying under 1.5 takes a similarity above about 0.833; an empty term has similarity 0 and
    // scores 4.
    return 1.0 + 3.0 * (1.0 - similaritaJaroWinkler(t, q));
}

} // namespace orv
