#pragma once

#include "custom_code/actions/result_map.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv {

namespace prefs {
class Preferences;
}

// The outcome text of a server-call result: nothing unless it is a map whose
// `success` is present and not true; then "errorCode: error" ("unknown" and
// "errore sconosciuto" for null ones). A QVariant is read as a map when it
// holds a ResultMap, a QVariantMap or a QVariantHash.
std::optional<QString> esitoDaMappaCF(const ResultMap &risultato);
std::optional<QString> esitoDaMappaCF(const QVariant &risultato);

// Gives the journal its store and runs every journalled typed action inside a
// journal entry judged by esitoDaMappaCF. Called once at start-up.
void installDiarioAzioni(std::shared_ptr<prefs::Preferences> preferenze);
// Typed actions run without a journal again (tests).
void disinstallaDiarioAzioni();

} // namespace orv
