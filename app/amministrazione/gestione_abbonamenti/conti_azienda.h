#pragma once

#include "custom_code/actions/result_map.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace orv {

// The counts of one company on the service configuration page.
struct ContiAzienda {
    QString azienda;
    int attivi = 0;
    int amministratori = 0;
    int quadriHR = 0;
    int cucina = 0;
    int rspp = 0;
    int sibe = 0;
    bool pacchettoRspp = false;
    bool caricaAncheIdentici = false;
    // External consultants with an active assignment; none when the
    // assignment list could not be read.
    std::optional<int> consulenti = 0;

    // The active users without one of the three counted roles.
    int standard() const { return attivi - amministratori - quadriHR - cucina; }
    // More roles counted than active users.
    bool incoerente() const { return standard() < 0; }
};

// One role of the legend: its colour, its label and its count.
struct VoceMansione {
    QColor colore;
    QString etichetta;
    int conteggio = 0;
};

// The four legend rows, in order.
QList<VoceMansione> legendaMansioni(const ContiAzienda &conti);
// The bar's segments: the legend's rows with a count above 0.
QList<VoceMansione> segmentiBarra(const ContiAzienda &conti);
// Safety officers and consultants (those known) when the package is off; 0 otherwise.
int avvisoPacchetto(const ContiAzienda &conti);

// Distinct consultants with an active assignment per company, from the
// answer of "gestisciIncarichi" "elenca"; a company naming the consultant's
// own studio is skipped. None when the call failed or its answer was unreadable.
std::optional<QHash<QString, int>> esterniDaRisposta(const ResultMap &risultato);

} // namespace orv
