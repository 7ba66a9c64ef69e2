#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

namespace orv {

// Scores below this keep an item.
inline constexpr double kSogliaRicercaFuzzy = 1.5;

// How far a term is from the searched text, case ignored (accents kept):
// 0 for an equal term, 0.5 for a term that starts with the text, 1 for one
// that contains it, else 1 plus three times the Jaro–Winkler distance (so close
// misspellings stay under the threshold). An empty text matches an empty term
// exactly and every term longer than one letter as a prefix.
double punteggioFuzzy(const QString &termine, const QString &testo);

// The Jaro–Winkler similarity of two texts, from 0 (nothing alike) to 1 (equal).
double similaritaJaroWinkler(const QString &a, const QString &b);

// The items whose best term scores under the threshold, best first; equal
// scores keep the list's order.
template <typename T>
QList<T> cercaFuzzy(const QList<T> &elementi, const std::function<QStringList(const T &)> &termini,
                    const QString &testo, double soglia = kSogliaRicercaFuzzy) {
    QList<std::pair<double, qsizetype>> trovati;
    for (qsizetype i = 0; i < elementi.size(); ++i) {
        double migliore = soglia;
        for (const QString &t : termini(elementi[i]))
            migliore = std::min(migliore, punteggioFuzzy(t, testo));
        if (migliore < soglia)
            trovati.append({migliore, i});
    }
    std::stable_sort(trovati.begin(), trovati.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<T> out;
    for (const auto &[punteggio, i] : trovati)
        out << elementi[i];
    return out;
}

} // namespace orv
