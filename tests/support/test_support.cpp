#include "tests/support/test_support.h"

#include <QDir>

namespace orv::test {

QString outputDir()
{
    QString dir = qEnvironmentVariable("ORVANTO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(dir);
    return dir;
}

} // namespace orv::test
