#pragma once

#include <QStringList>

namespace orv {

// The fourteen allergens, in their fixed order. An allergen is stored as its
// text (users' and infoUtenti's `listaAllergie`, a dish's `allergieLista`).
inline QStringList elencoAllergeni() {
    return {QStringLiteral("Glutine"),
            QStringLiteral("Crostacei e derivati"),
            QStringLiteral("Uova e derivati"),
            QStringLiteral("Pesce e derivati"),
            QStringLiteral("Arachidi e derivati"),
            QStringLiteral("Soia e derivati"),
            QStringLiteral("Latte e derivati"),
            QStringLiteral("Frutta a guscio e derivati"),
            QStringLiteral("Sedano e derivati"),
            QStringLiteral("Senape e derivati"),
            QStringLiteral("Semi di sesamo e derivati"),
            QStringLiteral("Anidride solforosa e solfiti"),
            QStringLiteral("Lupino e derivati"),
            QStringLiteral("Molluschi e derivati")};
}

} // namespace orv
