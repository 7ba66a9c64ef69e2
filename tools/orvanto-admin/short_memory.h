#pragma once

#include "platform/core/result.h"

#include <QString>

namespace orv::admin {

// The command ran out of memory reading `what`: said as such, never as a
// damaged or changed file.
core::Error outOfMemory(const QString &what);

// Places where memory running short is made to happen in tests: the export
// of one document, the digest of one stretch read without locks, the reading
// of one document to import.
enum class AllocationSite { ExportedDocument, PageDigest, ImportedDocument, Count };

// Tests: the `nth` allocation at `site` from now on fails as it would with
// memory short (std::bad_alloc); 0 lets every one succeed.
void failAllocationAt(AllocationSite site, int nth);

// Throws std::bad_alloc where a test asked for it.
void allocating(AllocationSite site);

} // namespace orv::admin
