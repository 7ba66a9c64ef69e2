#pragma once

#include "platform/core/result.h"

#include <QString>

namespace orv::bench {

// How much of the company a data file holds. The full company has 2,000
// employees; the small one a tenth of every list a page shows, so each page
// can be measured at about ten times fewer rows.
struct ScalaDati {
    QString nome;
    int dipendenti = 2000;
    // Employees with a day record on each of 1–30 January 2026.
    int dipendentiConGiorni = 2000;
    // Employees whose 10 January is an unjustified absence (the absences page).
    int giorniScoperti = 1000;
    // `tutteLeRichieste`: the employee's own, justified absences of January, the others.
    int richiesteDipendente = 300;
    int assenzeGiustificate = 2000;
    int altreRichieste = 2700;
    // Pending requests addressed to the head of department, per kind.
    int approvazioniPerTipo = 500;
    int documenti = 3000;
};

ScalaDati scalaPiena();
ScalaDati scalaDecimo();

// The signed-in users of the benchmark (password `kPasswordBanco`).
inline constexpr const char *kPasswordBanco = "segreta123";
inline constexpr const char *kEmailHR = "hr@acme.it";
inline constexpr const char *kEmailCapo = "capo@acme.it";
inline constexpr const char *kEmailDipendente = "u57@acme.it";
inline constexpr const char *kEmailRspp = "rita@studio.it";
// The employee whose requests page is measured.
inline constexpr int kNumeroDipendente = 57;

// Writes the company into a new embedded database file (with its accounts).
core::Status seminaAzienda(const QString &file, const ScalaDati &scala);

} // namespace orv::bench
