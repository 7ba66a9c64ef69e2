/*
 * Runs a local Firestore emulator as a child process for tests. start() checks that the launcher
 * and Java are present, picks a port, spawns the launcher in its own process group, polls the
 * merged output until the ready line shows up, then sends one warm-up request before it hands out
 * the object. The collected output is both the readiness signal and the text quoted in failure
 * messages. m_pid tells stop() whether there is a group to signal: it is set once the process has
 * started and zeroed after the kill.
 */
#include "tests/peers/firestore_emulator.h"

#include "tests/peers/firebase_emulator.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace orv::test {

namespace {

// One text for the whole process, not one per instance: the next start() clears it, so read it
// before starting another emulator.
QString g_lastError;

// A fresh emulator answers its first request only after seconds of start-up
// work: one read here pays for it, so that no test's first call meets its
// deadline (an unknown outcome is not retried).
void warmUp(quint16 port) {
    // Best effort: a failed wait does not fail start(). The waits can add up to 10 + 10 + 60 = 80
    // s, which start() does not count against its own timeout.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000))
        return;
    socket.write("GET /v1/projects/demo-warmup/databases/(default)/documents/warmup/a HTTP/1.1\r\n"
                 "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
    socket.waitForBytesWritten(10000);
    socket.waitForReadyRead(60000);
}

const QString kReady = QStringLiteral("Dev App Server is now running");

// The launcher of the installed package, as the package lists it.
QString launcher() {
    // The static runs dpkg once per process. An empty result is kept too, so a package installed
    // while the tests run is not noticed.
    static const QString path = [] {
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg"),
                   {QStringLiteral("-L"), QString::fromLatin1(FirestoreEmulator::kPackage)});
        if (!dpkg.waitForFinished(10000) || dpkg.exitCode() != 0)
            return QString();
        const QStringList files = QString::fromUtf8(dpkg.readAllStandardOutput()).split('\n');
        for (const QString &file : files) {
            if (file.endsWith(QLatin1String("/cloud_firestore_emulator")) &&
                QFileInfo(file).isExecutable())
                return file;
        }
        return QString();
    }();
    return path;
}

// Keeps the last 25 pieces between newlines. Output of 30 lines that ends in a newline splits into
// 31 pieces, so the first 6 go and 24 lines plus the empty last piece stay.
QString tail(const QString &text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 25)
        lines = lines.mid(lines.size() - 25);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString FirestoreEmulator::missingPackage() {
    if (launcher().isEmpty())
        return QString::fromLatin1(kPackage);
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
        return QString::fromLatin1(kJavaPackage);
    return {};
}

bool FirestoreEmulator::skipRequested() {
    return qEnvironmentVariable("ORVANTO_SKIP_CLOUD_PEERS") == QLatin1String("1");
}

QString FirestoreEmulator::lastError() {
    return g_lastError;
}

std::unique_ptr<FirestoreEmulator> FirestoreEmulator::start(const QString &rulesFile,
                                                            std::chrono::milliseconds timeout,
                                                            quint16 port) {
    g_lastError.clear();
    auto fail = [](const QString &message) {
        g_lastError = message;
        return std::unique_ptr<FirestoreEmulator>();
    };
    if (const QString missing = missingPackage(); !missing.isEmpty())
        return fail(QStringLiteral("the cloud database emulator needs the Debian package %1 "
                                   "(or set ORVANTO_SKIP_CLOUD_PEERS=1)")
                        .arg(missing));

    std::unique_ptr<FirestoreEmulator> emulator(new FirestoreEmulator);
    emulator->m_port = port != 0 ? port : freeLoopbackPort();
    if (emulator->m_port == 0)
        return fail(QStringLiteral("no free loopback port"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launcher is a shell script that starts Java; with "exec" Java takes
    // its place, so the process started here is the emulator itself.
    env.insert(QStringLiteral("JAVA"), QStringLiteral("exec java"));
    QProcess &process = emulator->m_process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, stopped as a whole; killed with us if we die first.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    QStringList args{QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"),
                     QStringLiteral("--port=%1").arg(emulator->m_port)};
    if (!rulesFile.isEmpty())
        args << QStringLiteral("--rules=%1").arg(rulesFile);
    process.start(launcher(), args);
    if (!process.waitForStarted(30000))
        return fail(QStringLiteral("cannot run %1: %2").arg(launcher(), process.errorString()));
    // The child made itself a group leader with setpgid(0, 0), so this number is also the group id
    // for stop(). It is copied because QProcess reports 0 once the process has ended.
    emulator->m_pid = process.processId();

    const QDeadlineTimer deadline(timeout);
    while (!emulator->m_output.contains(kReady)) {
        // Short slices, so that an early exit or the deadline is noticed within about 100 ms. The
        // output is read before the state is checked, so a dying process's last words reach the
        // error text.
        process.waitForReadyRead(100);
        emulator->readOutput();
        if (process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the cloud database emulator stopped before it was "
                                       "ready:\n%1")
                            .arg(tail(emulator->m_output)));
        if (deadline.hasExpired()) {
            // Copied first because stop() appends whatever is printed during shutdown, which would
            // push the useful lines out of the tail.
            const QString output = emulator->m_output;
            emulator->stop();
            return fail(QStringLiteral("the cloud database emulator was not ready within %1 "
                                       "ms:\n%2")
                            .arg(timeout.count())
                            .arg(tail(output)));
        }
    }
    warmUp(emulator->m_port);
    return emulator;
}

FirestoreEmulator::~FirestoreEmulator() {
    stop();
}

QString FirestoreEmulator::hostPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FirestoreEmulator::output() const {
    const_cast<FirestoreEmulator *>(this)->readOutput();
    return m_output;
}

void FirestoreEmulator::readOutput() {
    if (m_process.bytesAvailable() > 0)
        m_output += QString::fromUtf8(m_process.readAll());
}

void FirestoreEmulator::stop() {
    if (m_pid <= 0)
        return;
    const auto group = static_cast<pid_t>(m_pid);
    // A leader that still runs gets SIGTERM and 5 s, then SIGKILL and up to 5 s more. The last
    // SIGKILL is sent even when the leader has already ended, for children that stayed in its
    // group.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(-group, SIGTERM);
        if (!m_process.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    ::kill(-group, SIGKILL);
    readOutput();
    // Makes a second call return at once, before it could signal a group number that the system
    // may have reused.
    m_pid = 0;
}

} // namespace orv::test
