#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace orv {

inline constexpr std::chrono::seconds kAttesaIdentitaMassima{15};

// Returns once the user's record is there: at once when `record` is given,
// else at the first event of `utenti` that carries one (events without a
// record are skipped), or after 15 s on the platform clock, whichever comes
// first. Nothing is reported on timeout.
QCoro::Task<void> attesaIdentita(std::optional<UsersRecord> record,
                                 core::Stream<std::optional<UsersRecord>> utenti);

} // namespace orv
