#pragma once

#include "platform/db/value.h"

#include <QString>

#include <optional>

namespace orv {

// The superiors an employee loses on a change of company: the names and
// e-mails emptied, the references deleted. Nothing when the chosen company is
// blank or the same as the current one (both trimmed).
db::Map campiAzzeramentoRiferimenti(const std::optional<QString> &aziendaScelta,
                                    const QString &aziendaAttuale);

} // namespace orv
