#pragma once

#include <QString>

namespace orv::test {

// Folder in the build tree where tests leave files for review (rendered PNGs).
QString outputDir();

// Runs what is queued, deferred deletions included, so a widget test sees the
// settled screen.
void settle();

} // namespace orv::test
