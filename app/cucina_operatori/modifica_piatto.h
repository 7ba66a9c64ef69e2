#pragma once

#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "platform/db/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// What the dish edit writes besides the dish itself.
struct ModificaRighePiatto {
    QString nome;
    double prezzo = 0;
    std::optional<QString> categoria;
};

// The dish, the lines found under its name, day and kitchen, and its counter,
// in one batch. Every line follows the new name and category, so that it
// keeps finding the renamed counter; only the lines of this dish (by their
// dish reference) take its price: another dish of the same name and day, or a
// line whose dish is gone, keeps what its customers were charged.
void preparaModificaPiatto(db::WriteBatch &batch, const db::DocumentReference &piatto,
                           const db::Map &campiPiatto, const QList<App2OrdiniRecord> &righe,
                           const std::optional<App2OrdiniRaggruppatiRecord> &contatore,
                           const ModificaRighePiatto &valori);

} // namespace orv
