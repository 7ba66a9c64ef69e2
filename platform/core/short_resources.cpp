/*
 * Supplies the errors for a shortage of threads or memory, both under one code, so only the
 * message tells them apart.
 */
#include "platform/core/short_resources.h"

namespace orv::core {

namespace {

const Error kMemoryShort{QStringLiteral("resource-exhausted"),
                         QStringLiteral("memoria insufficiente: liberarne o alzare il limite, e "
                                        "riprovare")};

} // namespace

Error threadNotStarted() {
    return Error{QStringLiteral("resource-exhausted"),
                 QStringLiteral("impossibile avviare un thread (risorse insufficienti)")};
}

// Not for another file's static initialisers, which may run before kMemoryShort is built.
const Error &memoryShort() {
    return kMemoryShort;
}

} // namespace orv::core
