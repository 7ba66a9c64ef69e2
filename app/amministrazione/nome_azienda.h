#pragma once

#include <QString>

namespace orv {

// A new company's name becomes a key (its settings' `azienda`, document ids,
// a storage folder): refused when, trimmed, it is empty, holds "/" or a
// control character, is "." or "..", or is "TUTTE" or "TUTTE*" in any case.
bool nomeAziendaAmmesso(const QString &nome);

} // namespace orv
