#pragma once

#include <QString>

namespace orv::test {

// Folder in the build tree where tests leave files for review (rendered PNGs).
QString outputDir();

} // namespace orv::test
