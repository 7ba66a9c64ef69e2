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
    std::optional<QString> categoria;
};

// The dish, the lines found under its name, day and kitchen, and its counter,
// in one batch. Every line follows the new name and category, so that it
// keeps finding the renamed counter. No line is repriced: a line's price is
// what its cart was charged, and a cancellation gives back exactly that.
void preparaModificaPiatto(db::WriteBatch &batch, const db::DocumentReference &piatto,
                           const db::Map &campiPiatto, const QList<App2OrdiniRecord> &righe,
                           const std::optional<App2OrdiniRaggruppatiRecord> &contatore,
                           const ModificaRighePiatto &valori);

} // namespace orv
