#pragma once

#include "rspp/scadenze_documenti.h"

#include <QList>
#include <QPair>
#include <QString>

namespace orv {

// (deadline state, expiry) of one document.
using StatoScadenza = QPair<QString, DataFacoltativa>;

// The positions with that state, by expiry ascending, undated last.
QList<int> indiciPerStato(const QList<StatoScadenza> &coppie, const QString &stato);

} // namespace orv
