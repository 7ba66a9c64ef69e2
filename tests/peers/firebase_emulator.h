#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace orv::test {

// A free loopback port below the ephemeral range, never the same twice in
// one process.
quint16 freeLoopbackPort();

// Folder with the package.json that pins the emulator tools.
QString peersDir();
// Folder of the callable functions the functions emulator serves.
QString functionsFixtureDir();

// True when `scripts/peers` finished installing the npm packages of `dir` for
// its current lock file (the marker it writes last). Otherwise false, with a
// reason that says what to run. Tests never install: an install outlasts them.
bool npmPackagesInstalled(const QString &dir, QString *error);

// The official cloud emulators on loopback, one process group per instance, with
// the project "demo-orvanto" (demo projects never reach the network).
//
//   auto emulator = FirebaseEmulator::start({"auth"});
//   if (!emulator) FAIL() << FirebaseEmulator::lastError();
//   QString hostPort = emulator->hostPort("auth");                  // "127.0.0.1:PORT"
//
// Stopping (or destroying the object) kills the whole process group.
class FirebaseEmulator {
public:
    static constexpr const char *kProjectId = "demo-orvanto";

    // Starts the emulators for `services` ("auth", "functions") on free loopback
    // ports and waits until they are ready. The "functions" service serves the
    // fixture functions. Fails at once when their npm packages are not
    // installed. nullptr on failure, with the reason in lastError().
    static std::unique_ptr<FirebaseEmulator>
    start(const QStringList &services,
          std::chrono::milliseconds timeout = std::chrono::seconds(120));

    // Why the last start() failed.
    static QString lastError();

    ~FirebaseEmulator();
    FirebaseEmulator(const FirebaseEmulator &) = delete;
    FirebaseEmulator &operator=(const FirebaseEmulator &) = delete;

    // "127.0.0.1:PORT" of a started service, empty for one not started.
    QString hostPort(const QString &service) const;
    quint16 port(const QString &service) const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString projectId() const { return QString::fromLatin1(kProjectId); }
    bool isRunning() const;
    // Everything the emulator printed so far.
    QString output() const;
    // Stops the emulators; idempotent.
    void stop();
    // Marks an account's e-mail verified, as the sign-in service does once the
    // user follows the link it sent. False when the auth emulator refused.
    QCoro::Task<bool> markEmailVerified(QString localId) const;

private:
    FirebaseEmulator() = default;
    static std::unique_ptr<FirebaseEmulator> startOnce(const QStringList &services,
                                                       std::chrono::milliseconds timeout);
    void readOutput();

    QTemporaryDir m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
    QHash<QString, quint16> m_ports;
    QString m_output;
};

} // namespace orv::test
