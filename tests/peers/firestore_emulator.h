#pragma once

#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>

namespace orv::test {

// The cloud database's own emulator (Debian package
// google-cloud-cli-firestore-emulator, on Java 17) on a free loopback port. It
// answers any project id; the bearer token "owner" passes every rules check.
//
//   auto emulator = FirestoreEmulator::start();
//   if (!emulator) FAIL() << FirestoreEmulator::lastError();
//   emulator->hostPort();  // "127.0.0.1:PORT"
//
// Stopping (or destroying the object) kills the process group it leads, by its
// own process id.
class FirestoreEmulator {
public:
    static constexpr const char *kPackage = "google-cloud-cli-firestore-emulator";
    static constexpr const char *kJavaPackage = "openjdk-17-jre-headless";

    // rulesFile: security rules the emulator enforces on callers other than
    // "owner"; empty: every call is allowed. nullptr on failure, with the reason
    // in lastError().
    // port: where to listen (a restart on the port of a stopped one); 0: a free one.
    static std::unique_ptr<FirestoreEmulator>
    start(const QString &rulesFile = {},
          std::chrono::milliseconds timeout = std::chrono::seconds(120), quint16 port = 0);
    static QString lastError();
    // Empty when the emulator and Java are installed, else which package is missing.
    static QString missingPackage();
    // The test suite may be told to leave these peers out (ORVANTO_SKIP_CLOUD_PEERS=1).
    static bool skipRequested();

    ~FirestoreEmulator();
    FirestoreEmulator(const FirestoreEmulator &) = delete;
    FirestoreEmulator &operator=(const FirestoreEmulator &) = delete;

    QString hostPort() const;
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_pid; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString output() const;
    // Stops the emulator; idempotent.
    void stop();

private:
    FirestoreEmulator() = default;
    void readOutput();

    QProcess m_process;
    qint64 m_pid = 0;
    quint16 m_port = 0;
    QString m_output;
};

} // namespace orv::test
