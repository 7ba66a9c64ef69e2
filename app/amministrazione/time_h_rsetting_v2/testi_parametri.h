#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace orv {

// The help text of each company parameter, by its stored key, in the order of the
// rows that show them.
const QList<QPair<QString, QString>> &testiParametri();
// The help text of `chiave`, or "" for a key without one.
QString testoParametro(const QString &chiave);

} // namespace orv
