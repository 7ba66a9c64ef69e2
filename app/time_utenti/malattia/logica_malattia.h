#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The small rules of sickness absences and of the absences recorded by HR.
namespace orv {

// A span of time covered by a request.
struct PeriodoAssenza {
    QDateTime inizio;
    QDateTime fine;
};

// Empty for an empty number, else "Prot. " followed by the number.
QString etichettaProtocollo(const QString &numero);

// The message refusing a protocol number typed on the device, or none.
std::optional<QString> validaProtocolloClient(const QString &testo);

// Whether an absence kind is taken by the hour.
bool tipologiaOraria(const QString &tipoAssenza);

// Whether a request row opens the sickness detail sheet.
bool malattiaTappabile(const QString &tipoRichiesta, const QString &tipoAssenza);

// The index of the first period whose calendar days (both ends) hold the
// calendar day of `giorno`, or none.
std::optional<int> indiceAssenzaDelGiorno(const QList<PeriodoAssenza> &periodi,
                                          const QDateTime &giorno);

} // namespace orv
