#include "platform/auth/keyring.h"
#include "tests/support/console_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace {

using orv::test::run;

// A machine without a keyring service (no session bus to reach one): the
// program starts, reads, signs in and writes, and is told once, plainly.
TEST(SystemKeyring, WithoutAServiceSaysOnceThatTheSessionIsNotRemembered) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvanto-test-bus");
    orv::test::ConsoleCapture console;
    orv::auth::SystemKeyring keyring(QStringLiteral("orvanto-test"));

    EXPECT_FALSE(run(keyring.read(QStringLiteral("session"))));
    EXPECT_FALSE(run(keyring.write(QStringLiteral("session"), QStringLiteral("segreto"))));
    EXPECT_FALSE(run(keyring.read(QStringLiteral("session"))));

    EXPECT_EQ(console.count(QStringLiteral("auth:")), 1)
        << console.lines().join('\n').toStdString();
    EXPECT_EQ(console.count(QStringLiteral("the session will not be remembered")), 1)
        << console.lines().join('\n').toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("segreto")));
}

} // namespace
