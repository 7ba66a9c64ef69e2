/*
 * Builds the entries that clear both superiors, ready to be merged into an update of the
 * employee's documents.
 */
#include "componenti_a/componenti/hr/dipendente/azzeramento_riferimenti.h"

namespace orv {

db::Map campiAzzeramentoRiferimenti(const std::optional<QString> &aziendaScelta,
                                    const QString &aziendaAttuale) {
    // No choice counts as blank. "Acme " against "Acme" is no change and gives an empty map;
    // "Beta" against "Acme" gives all six entries.
    const QString scelta = aziendaScelta.value_or(QString()).trimmed();
    if (scelta.isEmpty() || scelta == aziendaAttuale.trimmed())
        return {};
    return {
        {QStringLiteral("quadro"), db::Value(QString())},
        {QStringLiteral("quadroEmail"), db::Value(QString())},
        {QStringLiteral("quadroRef"), db::FieldValue::deleteField()},
        {QStringLiteral("superiore"), db::Value(QString())},
        {QStringLiteral("superioreEmail"), db::Value(QString())},
        {QStringLiteral("superioreRef"), db::FieldValue::deleteField()},
    };
}

} // namespace orv
