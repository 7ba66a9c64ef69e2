/*
 * Queues one update for the dish, one for each order line and one for the counter if there is one;
 * nothing is written until the caller commits the batch.
 */
#include "cucina_operatori/modifica_piatto.h"

namespace orv {

void preparaModificaPiatto(db::WriteBatch &batch, const db::DocumentReference &piatto,
                           const db::Map &campiPiatto, const QList<App2OrdiniRecord> &righe,
                           const std::optional<App2OrdiniRaggruppatiRecord> &contatore,
                           const ModificaRighePiatto &valori) {
    batch.update(piatto, campiPiatto);
    for (const App2OrdiniRecord &riga : righe) {
        db::Map campiRiga{{QStringLiteral("nome"), valori.nome}};
        // Without a category the field stays out of the map, so the update leaves the line's own.
        if (valori.categoria)
            campiRiga.insert(QStringLiteral("categoria"), *valori.categoria);
        batch.update(riga.reference(), campiRiga);
    }
    if (contatore)
        batch.update(contatore->reference(), db::Map{{QStringLiteral("nome"), valori.nome}});
}

} // namespace orv
