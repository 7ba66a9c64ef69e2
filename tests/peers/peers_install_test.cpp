/*
 * Checks that npmPackagesInstalled() agrees with what the install script really finished. Each
 * fixture test gets a scratch tree holding a copy of the script, two lock files and a fake npm, so
 * no real package is installed. The tests run the script with a chosen npm exit code, then compare
 * the script's output, the number of npm calls and the verdict on each folder. State carries over
 * between runs within one test, which is how repeated installs are examined.
 */
#include "tests/peers/firebase_emulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orv::test::npmPackagesInstalled;

// Two entries, hence the two npm calls expected of a first install. The first one is the folder
// whose failure is looked for in the script's output.
const QStringList kPackageDirs = {QStringLiteral("tests/peers"),
                                  QStringLiteral("tests/fixtures/functions")};

// A copy of the install script in a scratch tree, with an `npm` on PATH that
// half-fills node_modules, counts its calls and exits with the code it is told.
class PeersInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("scripts"));
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        ASSERT_TRUE(QFile::copy(orv::test::peersDir() + QStringLiteral("/../../scripts/peers"),
                                path(QStringLiteral("scripts/peers"))));
        for (const QString &dir : kPackageDirs) {
            QDir(root.path()).mkpath(dir);
            writeFile(dir + QStringLiteral("/package-lock.json"), "{\"lockfileVersion\": 3}");
        }
        // The fake writes package.json before it exits with the requested code, so even a failed
        // call leaves a node_modules that looks filled. Its log gets one line per call.
        writeFile(QStringLiteral("bin/npm"), "#!/bin/sh\n"
                                             "echo call >> \"$FAKE_NPM_CALLS\"\n"
                                             "mkdir -p node_modules/firebase-tools\n"
                                             "echo {} > node_modules/firebase-tools/package.json\n"
                                             "exit \"$FAKE_NPM_EXIT\"\n");
        // Without the execute bit the PATH lookup would pass over this file and could find a real
        // npm.
        QFile::setPermissions(path(QStringLiteral("bin/npm")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString &relative) const { return root.filePath(relative); }

    void writeFile(const QString &relative, const QByteArray &text) {
        // The parent folder must exist already. The text reaches the disk when the file object
        // closes at the end of the function, and a failed ASSERT leaves only this helper, not the
        // calling test.
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Runs the script; gives its exit code.
    int install(int npmExit) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The scratch folder comes first, so "npm" resolves to the fake while bash, mkdir and the
        // rest still come from the usual PATH.
        env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("FAKE_NPM_EXIT"), QString::number(npmExit));
        env.insert(QStringLiteral("FAKE_NPM_CALLS"), path(QStringLiteral("npm-calls")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), {path(QStringLiteral("scripts/peers"))});
        // -1 cannot be mistaken for an exit code of the script; output then keeps the text of the
        // previous run.
        if (!process.waitForFinished(30000))
            return -1;
        output = QString::fromLocal8Bit(process.readAll());
        return process.exitCode();
    }

    int npmCalls() const {
        // No log file means that npm was not called yet. The count adds up over all runs in one
        // test.
        QFile calls(path(QStringLiteral("npm-calls")));
        return calls.open(QIODevice::ReadOnly) ? int(calls.readAll().count('\n')) : 0;
    }

    bool installed(const QString &dir, QString *error = nullptr) const {
        return npmPackagesInstalled(path(dir), error);
    }

    QTemporaryDir root;
    QString output;
};

TEST_F(PeersInstallTest, AFailedInstallIsNeverTakenAsComplete) {
    EXPECT_NE(install(1), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("npm ci failed in tests/peers")))
        << output.toStdString();
    QString error;
    // package.json is present at this point, so finding files in node_modules cannot be enough for
    // a true result.
    EXPECT_FALSE(installed(kPackageDirs[0], &error)) << "node_modules is half filled";
    EXPECT_TRUE(error.contains(QStringLiteral("did not finish"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("run scripts/peers"))) << error.toStdString();

    // The next run installs again and only then marks the folders.
    EXPECT_EQ(install(0), 0) << output.toStdString();
    for (const QString &dir : kPackageDirs)
        EXPECT_TRUE(installed(dir)) << dir.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("peers: ready in"))) << output.toStdString();
}

TEST_F(PeersInstallTest, AFinishedInstallIsKeptUntilTheLockFileChanges) {
    ASSERT_EQ(install(0), 0) << output.toStdString();
    ASSERT_EQ(npmCalls(), 2);
    EXPECT_EQ(install(0), 0);
    EXPECT_EQ(npmCalls(), 2) << "nothing to install the second time";

    // Only one of the two lock files changes, so the next run should add a single call: 2 + 1 = 3.
    writeFile(QStringLiteral("tests/peers/package-lock.json"),
              "{\"lockfileVersion\": 3, \"x\": 1}");
    QString error;
    EXPECT_FALSE(installed(QStringLiteral("tests/peers"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another package-lock.json"))) << error.toStdString();
    EXPECT_TRUE(installed(QStringLiteral("tests/fixtures/functions")));
    EXPECT_EQ(install(0), 0);
    EXPECT_EQ(npmCalls(), 3) << "only the changed folder again";
    EXPECT_TRUE(installed(QStringLiteral("tests/peers")));
}

TEST(PeersInstalled, AFolderWithoutLockFileIsNotReady) {
    // An empty folder is enough here, so this test uses neither the fixture nor the script.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(npmPackagesInstalled(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no package-lock.json"))) << error.toStdString();
}

} // namespace
