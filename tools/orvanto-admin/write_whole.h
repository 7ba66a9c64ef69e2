#pragma once

#include <QByteArray>

namespace orv::admin {

// Writes every byte to the descriptor, again after an interruption, and on
// a descriptor that does not block waits until it takes more: 0 when all
// went, else the error (ENOSPC for a device that takes nothing more).
int writeWhole(int fd, const QByteArray &bytes);

} // namespace orv::admin
