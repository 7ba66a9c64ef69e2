#pragma once

#include "custom_code/actions/result_map.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv {

namespace prefs {
class Preferences;
}

// The outcome text of a typed action's result (see esitoDaMappaCF).
std::optional<QString> esitoDaMappaCF(const ResultMap &risultato);

// Gives the journal its store and runs every journalled typed action inside a
// journal entry judged by esitoDaMappaCF. Called once at start-up.
void installDiarioAzioni(std::shared_ptr<prefs::Preferences> preferenze);
// Typed actions run without a journal again (tests).
void disinstallaDiarioAzioni();

} // namespace orv
