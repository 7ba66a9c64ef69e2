#pragma once

#include "platform/core/result.h"

#include <QString>

namespace orv::admin {

// The error's message; a peer may refuse without one, and the line still
// says something.
inline QString reasonOf(const core::Error &e) {
    return e.message.trimmed().isEmpty()
               ? QStringLiteral("rifiutato senza una spiegazione dal database (codice %1)")
                     .arg(e.code)
               : e.message;
}

} // namespace orv::admin
