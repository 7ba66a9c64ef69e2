#include "components/diario_azioni_cf/installa_diario_azioni.h"

#include "components/diario_azioni/diario_azioni.h"
#include "custom_code/actions/journal_seam.h"
#include "platform/prefs/preferences.h"

namespace orv {

std::optional<QString> esitoDaMappaCF(const ResultMap &risultato) {
    return esitoDaMappaCF(QVariant(risultato.toVariantMap()));
}

void installDiarioAzioni(std::shared_ptr<prefs::Preferences> preferenze) {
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
