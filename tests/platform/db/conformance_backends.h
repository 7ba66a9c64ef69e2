#pragma once

// The backends the conformance table runs on. Each entry opens a fresh, empty
// database for one test. A backend that cannot run here (no peer to talk to)
// gives nothing and says why in skipReason, and its tests are skipped; nothing
// without a reason is a failure.

#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace orv::db::test {

struct ConformanceBackend {
    const char *name;
    // scratchDir: a temporary folder that lives as long as the test.
    std::function<std::shared_ptr<Database>(const QString &scratchDir, QString *skipReason)> open;
    // A second client of the database that open() gave for the same folder, as
    // another program on another machine (or process) would be.
    std::function<std::shared_ptr<Database>(const QString &scratchDir)> openSecondClient;
};

const std::vector<ConformanceBackend> &conformanceBackends();

inline void PrintTo(const ConformanceBackend &backend, std::ostream *out) {
    *out << backend.name;
}

} // namespace orv::db::test
