#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orv {

// "mer 4": the weekday's abbreviation and the day of the month, in Rome.
QString dataCompatta(const QDateTime &data);

// The detail chips of a history day, in order: absence (with its span),
// protocol, leave, automatic permit, each permit, note.
QStringList dettagliGiorno(const QString &spanAssenza, const QString &protocollo,
                           const QString &tipoAssenza, const QString &ferie, const QString &nota,
                           const QStringList &permessi, const QString &permessoAutomatico);

} // namespace orv
