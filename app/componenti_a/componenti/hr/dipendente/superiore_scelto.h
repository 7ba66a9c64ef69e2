#pragma once

#include "backend/schema/users_record.h"
#include "platform/db/path.h"
#include "platform/db/value.h"

#include <optional>

namespace orv {

// Which superior is being chosen.
enum class RuoloSuperiore {
    quadro,      // the manager: grade 3 or more
    capoReparto, // the head of department: grade 2 exactly
};

// The account to check before writing: the reference the list handed over,
// else the chosen record's own document; none without either.
std::optional<db::DocumentReference>
documentoCandidato(const std::optional<db::DocumentReference> &riferimento,
                   const std::optional<UsersRecord> &scelto);

// Whether the account read may become the employee's superior: it exists, has
// the grade of the role and belongs to the employee's company exactly (as the
// lists filter).
bool candidatoAmmesso(RuoloSuperiore ruolo, const std::optional<UsersRecord> &letto,
                      const QString &aziendaDipendente);

// The three keys written to both documents, from the account read; the
// reference only when the list handed one over.
db::Map datiSuperiore(RuoloSuperiore ruolo, const UsersRecord &letto,
                      const std::optional<db::DocumentReference> &riferimento);

} // namespace orv
