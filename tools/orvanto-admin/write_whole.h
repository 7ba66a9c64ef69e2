#pragma once

#include <QByteArray>

namespace orv::admin {

// Writes every byte to the descriptor, again after an interruption: 0 when
// all went, else the error (ENOSPC for a device that takes nothing more).
int writeWhole(int fd, const QByteArray &bytes);

} // namespace orv::admin
