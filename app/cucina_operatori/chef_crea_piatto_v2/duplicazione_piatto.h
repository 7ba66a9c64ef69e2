#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

namespace orv {

// The chosen days in ascending order, split into those without the dish (to
// create) and those that already have it.
std::pair<QList<QDateTime>, QList<QDateTime>>
partizionaGiorniDuplicazione(const QSet<QDateTime> &giorni,
                             const std::function<bool(const QDateTime &)> &esiste);

// The question when some days already have the dish, and the notice when all do.
QString domandaGiorniSaltati(const QString &nome, const QList<QDateTime> &esistenti, int daCreare);
QString avvisoGiaInTuttiIGiorni(const QString &nome);

} // namespace orv
