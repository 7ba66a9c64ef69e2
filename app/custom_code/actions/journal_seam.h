#pragma once

#include "custom_code/actions/result_map.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace orv {

// The server call a journalled action runs; it gives the server-call result.
using JournalStep = std::function<QCoro::Task<ResultMap>()>;

// Runs `step` inside an entry of the action journal of kind `azione` with the
// given details and gives back the step's result unchanged. The journal judges
// the result itself (as a server-call result). The actions journalled:
// "richiesta_ferie", "richiesta_permesso", "richiesta_timbratura",
// "richiesta_assenza", "richiedi_rivalutazione" and "ricalcolo_periodo", all
// without details.
using JournalRunner =
    std::function<QCoro::Task<ResultMap>(QString azione, QVariantMap dettagli, JournalStep step)>;

// The journal plugs its runner in at start-up; an empty runner restores the
// default, which runs the step directly with no entry.
void setJournalRunner(JournalRunner runner);

// Runs the step through the runner in place.
QCoro::Task<ResultMap> runJournalled(QString azione, QVariantMap dettagli, JournalStep step);

} // namespace orv
