#pragma once

#include "platform/db/value.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The entries of the HR change register and how the register sheet orders and
// words them.
namespace orv {

struct VoceRegistro {
    QString azione;
    QString operatoreEmail;
    std::optional<QDateTime> dataInizio;
    std::optional<QDateTime> dataFine;
    std::optional<QDateTime> timestamp;
    QMap<QString, QString> dettagli;

    // Missing texts read as empty, missing or non-timestamp dates as none, a
    // `dettagli` that is not a map as empty.
    static VoceRegistro fromMap(const db::Map &data);
};

// Whether the entry's period covers the calendar day of `giorno` (both ends
// included); never for an entry without both dates.
bool riguardaGiorno(const VoceRegistro &voce, const QDateTime &giorno);

// The entries of the day first, then the others; newest first within each
// group, entries without a timestamp last.
QList<VoceRegistro> ordinaConGiornoInCima(const QList<VoceRegistro> &voci, const QDateTime &giorno);

// The readable label of an action code; an unknown code is given back unchanged.
QString etichettaAzione(const QString &azione);

// "03/02/2025" for one day, "dal 03/02/2025 al 07/02/2025" for a span, empty
// when a date is missing.
QString descrizionePeriodo(const VoceRegistro &voce);

} // namespace orv
