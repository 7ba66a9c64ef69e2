/*
 * Sorts the days chosen for copying a dish into free and taken ones, and words the messages about
 * the taken ones. The page finds out which days are taken, passes that in as a predicate, and uses
 * the two lists for its question and its writes.
 */
#include "cucina_operatori/chef_crea_piatto_v2/duplicazione_piatto.h"

#include "platform/core/clock.h"

#include <QStringList>

#include <algorithm>

namespace orv {

std::pair<QList<QDateTime>, QList<QDateTime>>
partizionaGiorniDuplicazione(const QSet<QDateTime> &giorni,
                             const std::function<bool(const QDateTime &)> &esiste) {
    QList<QDateTime> ordinati(giorni.cbegin(), giorni.cend());
    // A QSet has no fixed order; sorting first leaves both lists ascending. Days 3, 4 and 5 with 4
    // taken give 3, 5 to create and 4 as existing.
    std::sort(ordinati.begin(), ordinati.end());
    QList<QDateTime> daCreare;
    QList<QDateTime> esistenti;
    for (const QDateTime &g : ordinati)
        (esiste(g) ? esistenti : daCreare) << g;
    return {daCreare, esistenti};
}

QString domandaGiorniSaltati(const QString &nome, const QList<QDateTime> &esistenti, int daCreare) {
    QStringList giorni;
    for (const QDateTime &g : esistenti)
        giorni << core::romeDate(g).toString(QStringLiteral("dd/MM"));
    // The arg call with several texts fills all places in one pass, so a "%2" inside a dish name
    // stays as it is.
    return QStringLiteral("\"%1\" esiste già il %2: quei giorni verranno saltati. Creare negli "
                          "altri %3 giorni?")
        .arg(nome, giorni.join(QStringLiteral(", ")), QString::number(daCreare));
}

QString avvisoGiaInTuttiIGiorni(const QString &nome) {
    return QStringLiteral("\"%1\" esiste già in tutti i giorni selezionati").arg(nome);
}

} // namespace orv
