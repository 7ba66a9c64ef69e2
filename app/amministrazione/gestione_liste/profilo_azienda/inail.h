#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One insurance tariff group with its accident index.
struct RigaInail {
    QString codice;
    QString descrizione;
    double indice = 0;
};

// The 39 tariff groups, in table order.
const QList<RigaInail> &tabellaInail();
// The row whose code equals the trimmed code exactly; none otherwise.
std::optional<RigaInail> rigaInail(const QString &codice);
// Two decimals with a decimal comma (0,72).
QString indiceIt(double indice);
// The first-aid line from the group's index and the number of workers
// (absent while either is unknown).
QString rigaPrimoSoccorso(std::optional<double> indice, std::optional<int> lavoratori);

} // namespace orv
