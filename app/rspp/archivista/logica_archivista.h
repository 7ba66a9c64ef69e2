#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

// The SHA-256 digest of a file's bytes as 64 lower-case hex characters: what
// recognises two uploads of the same content.
QString hashFile(const QByteArray &bytes);

} // namespace orv
