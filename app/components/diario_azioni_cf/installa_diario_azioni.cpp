/*
 * Turns the result map of a server call into the error text the journal stores, and connects the
 * journal to the typed actions. Once installed, the runner hands every step to
 * DiarioAzioni::registra together with esitoDaMappaCF as its judge, where no text means no failure
 * was found.
 */
#include "components/diario_azioni_cf/installa_diario_azioni.h"

#include "components/diario_azioni/diario_azioni.h"
#include "custom_code/actions/journal_seam.h"
#include "platform/prefs/preferences.h"

namespace orv {

std::optional<QString> esitoDaMappaCF(const ResultMap &risultato) {
    if (!risultato.contains(QStringLiteral("success")))
        return std::nullopt;
    const QVariant successo = risultato.value(QStringLiteral("success"));
    // Only a real boolean true counts as success: a `success` of 1 or "true" goes on to the error
    // text.
    if (successo.metaType() == QMetaType::fromType<bool>() && successo.toBool())
        return std::nullopt;
    const QVariant codice = risultato.value(QStringLiteral("errorCode"));
    const QVariant errore = risultato.value(QStringLiteral("error"));
    return (isNullValue(codice) ? QStringLiteral("unknown") : valueText(codice)) +
           QStringLiteral(": ") +
           (isNullValue(errore) ? QStringLiteral("errore sconosciuto") : valueText(errore));
}

std::optional<QString> esitoDaMappaCF(const QVariant &risultato) {
    const std::optional<ResultMap> mappa = asResultMap(risultato);
    if (!mappa)
        return std::nullopt;
    return esitoDaMappaCF(*mappa);
}

void installDiarioAzioni(std::shared_ptr<prefs::Preferences> preferenze) {
    // The store is set before the runner, so no step reaches the journal ahead of it; removal goes
    // the other way round.
    DiarioAzioni::impostaPreferenze(std::move(preferenze));
    setJournalRunner([](QString azione, QVariantMap dettagli, JournalStep step) {
        return DiarioAzioni::registra<ResultMap>(
            std::move(azione), std::move(step), std::move(dettagli),
            [](const ResultMap &r) { return esitoDaMappaCF(r); });
    });
}

void disinstallaDiarioAzioni() {
    setJournalRunner({});
    DiarioAzioni::impostaPreferenze(nullptr);
}

} // namespace orv
