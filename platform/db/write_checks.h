#pragma once

// The checks of a write's data that every backend makes before it sends or
// stores anything, so that each refuses the same writes with the same words.

#include "platform/db/database.h"

#include <QString>

namespace orv::db {

// The largest document, as the cloud database counts its size.
inline constexpr qint64 kMaxDocumentBytes = 1 << 20;

// Why the write cannot be applied; empty when it can.
QString checkWrite(const WriteBatch::Write &w);

// The document's size as the cloud database counts it: its name, its field
// names and values, and 32 bytes.
qint64 documentSize(const QString &documentPath, const Map &data);
// Why a document of this size cannot be stored; empty when it can.
QString checkDocumentSize(const QString &documentPath, const Map &data);

} // namespace orv::db
