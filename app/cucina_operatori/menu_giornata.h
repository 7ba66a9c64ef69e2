#pragma once

#include "backend/schema/app2_menu_record.h"
#include "platform/db/value.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

// The key by which two dishes count as the same in a copy: trimmed, lower case.
QString normalizzaNomePiatto(const QString &nome);

// The dishes whose normalised name the target day lacks (to copy), then
// those it has (present); each list in input order.
std::pair<QList<App2MenuRecord>, QList<App2MenuRecord>>
piattiDaCopiare(const QList<App2MenuRecord> &piatti, const QStringList &nomiGiornoScelto);

// The fields of the copies on the target day, in order. A dish without a
// price, or kept above the price ceiling, cannot be rebuilt from its form
// values and is left out.
QList<db::Map> campiCopiaGiornoMenu(const QList<App2MenuRecord> &piatti, const QDateTime &giorno);

// The dishes that a copy onto `giorno` can rebuild (those with a price it
// can write), in order.
QList<App2MenuRecord> piattiCopiabili(const QList<App2MenuRecord> &piatti, const QDateTime &giorno);

// Said when no dish to copy has a price it can write: nothing is copied.
inline const QString kNessunPiattoCopiabile = QStringLiteral(
    "Nessun piatto da copiare: i piatti senza prezzo o sopra 10000 € non si copiano");

// The question before copying onto a day that already has dishes.
QString _messaggioConferma(const QString &giorno, int daCopiare, int presenti);

// The outcome of a copy of `copiati` dishes onto the day (dd/MM).
QString esitoCopiaGiornata(int copiati, const QString &giorno);

// Whether the delete action of a dish is blocked, checked in this order:
// the counters have not arrived, the dish is not at the day's menu time,
// a counter carries its exact name.
bool eliminazioneBloccata(bool contatoriCaricati, const QDateTime &dataMenuPiatto,
                          const QDateTime &menuGiorno, const QSet<QString> &nomiOrdinati,
                          const QString &nome);

// The colour of a dish's diet pill.
QColor coloreDieta(const QString &dieta, const QColor &accent1);

} // namespace orv
