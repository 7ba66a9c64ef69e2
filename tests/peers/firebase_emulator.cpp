/*
 * Runs the Firebase emulators as a child process for tests and ends the whole process group
 * afterwards. start() checks the npm packages, picks ports, writes firebase.json into a temporary
 * folder, launches the tool there and reads its output until it reports ready. On failure it
 * returns null and leaves the reason in lastError(). The caller owns the returned object, asks it
 * for ports and addresses, and stops the emulators by destroying it. The last error and the ports
 * handed out are process-wide and have no lock, so emulators should be started from one thread.
 */
#include "tests/peers/firebase_emulator.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace orv::test {

namespace {

// Written by scripts/peers into node_modules once `npm ci` has succeeded.
constexpr const char *kInstalledMarker = ".orvanto-install-complete";

// Kept outside the class because a failed start() returns no object to ask. The next start()
// clears it.
QString g_lastError;
bool g_stoppedEarly = false;

// A final newline yields an empty last element that counts as a line: 30 lines ending in a newline
// split into 31 elements, 6 are dropped, and 24 lines of text remain.
QString tail(const QString &text, int lines = 25) {
    QStringList all = text.split(QLatin1Char('\n'));
    if (all.size() > lines)
        all = all.mid(all.size() - lines);
    return all.join(QLatin1Char('\n'));
}

// Ports handed out by this process, so that two emulators started one after the
// other never get the same one before the first has bound it.
QSet<quint16> &usedPorts() {
    // Entries are never removed, so a port is not handed out twice in this process, even after its
    // emulator has stopped.
    static QSet<quint16> ports;
    return ports;
}

} // namespace

// A port below the kernel's ephemeral range (32768 and up), so that outgoing
// connections of other tests cannot take it between this check and the
// emulator binding it.
quint16 freeLoopbackPort() {
    // The upper bound is exclusive, so ports run from 20000 to 31999. Ports already used or busy
    // also cost an attempt; after 200 the result is 0, which callers must treat as failure.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        if (usedPorts().contains(port))
            continue;
        // Binds the port merely to see that it is free; leaving the loop body closes the probe, so
        // the emulator can bind it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port))
            continue;
        usedPorts().insert(port);
        return port;
    }
    return 0;
}

QString peersDir() {
    return QStringLiteral(ORVANTO_SOURCE_DIR "/tests/peers");
}

QString functionsFixtureDir() {
    return QStringLiteral(ORVANTO_SOURCE_DIR "/tests/fixtures/functions");
}

// Compares the SHA-256 of package-lock.json with the hash stored in the marker file. A missing
// marker means an unfinished install, a different hash means the lock file has changed since. The
// error pointer may be null and is left alone on success.
bool npmPackagesInstalled(const QString &dir, QString *error) {
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2; run scripts/peers (scripts/test runs it before "
                                    "the tests)")
                         .arg(dir, why);
        return false;
    };
    QFile lock(dir + QStringLiteral("/package-lock.json"));
    if (!lock.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no package-lock.json"));
    const QByteArray lockHash =
        QCryptographicHash::hash(lock.readAll(), QCryptographicHash::Sha256).toHex();
    QFile marker(dir + QStringLiteral("/node_modules/") + QLatin1String(kInstalledMarker));
    if (!marker.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the npm packages are not installed, or their install did "
                                   "not finish"));
    // Trimming allows for a newline at the end of the marker. The computed hash is lower-case hex,
    // so the stored one must be too.
    if (marker.readAll().trimmed() != lockHash)
        return fail(QStringLiteral("the npm packages were installed for another "
                                   "package-lock.json"));
    return true;
}

std::unique_ptr<FirebaseEmulator> FirebaseEmulator::start(const QStringList &services,
                                                          std::chrono::milliseconds timeout) {
    g_lastError.clear();
    // Returning through this after the emulator object exists also destroys that object, whose
    // destructor stops a process already launched.
    auto fail = [](const QString &message) {
        g_lastError = message;
        return std::unique_ptr<FirebaseEmulator>();
    };
    if (services.isEmpty())
        return fail(QStringLiteral("no emulator service requested"));

    QString error;
    if (!npmPackagesInstalled(peersDir(), &error))
        return fail(error);
    if (services.contains(QStringLiteral("functions")) &&
        !npmPackagesInstalled(functionsFixtureDir(), &error))
        return fail(error);

    std::unique_ptr<FirebaseEmulator> emulator(new FirebaseEmulator);
    if (!emulator->m_dir.isValid())
        return fail(QStringLiteral("cannot create a temporary folder for the emulator"));
    const QString dir = emulator->m_dir.path();

    QJsonObject emulators;
    emulators.insert(QStringLiteral("singleProjectMode"), true);
    emulators.insert(QStringLiteral("ui"), QJsonObject{{QStringLiteral("enabled"), false}});
    QStringList endpoints = services;
    // These get ports of their own so that two emulators running at once do not meet on default
    // ones. They are not passed to --only, which lists just the requested services.
    endpoints << QStringLiteral("hub") << QStringLiteral("logging");
    // The functions emulator also runs these two, on fixed ports unless told.
    if (services.contains(QStringLiteral("functions")))
        endpoints << QStringLiteral("eventarc") << QStringLiteral("tasks");
    for (const QString &name : endpoints) {
        const quint16 port = freeLoopbackPort();
        if (port == 0)
            return fail(QStringLiteral("no free loopback port"));
        emulator->m_ports.insert(name, port);
        emulators.insert(name, QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                           {QStringLiteral("port"), port}});
    }
    QJsonObject config{{QStringLiteral("emulators"), emulators}};
    if (services.contains(QStringLiteral("functions"))) {
        config.insert(QStringLiteral("functions"),
                      QJsonObject{{QStringLiteral("source"),
                                   QDir(dir).relativeFilePath(functionsFixtureDir())}});
    }
    QFile configFile(dir + QStringLiteral("/firebase.json"));
    if (!configFile.open(QIODevice::WriteOnly) ||
        configFile.write(QJsonDocument(config).toJson()) < 0) {
        return fail(QStringLiteral("cannot write %1").arg(configFile.fileName()));
    }
    // Closing flushes the buffer, so the child finds the complete configuration on disk.
    configFile.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keep the tool's own settings out of the user's home and its output plain.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("CI"), QStringLiteral("1"));

    QProcess &process = emulator->m_process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    // With both streams merged, one buffer serves the search for the ready line and the error
    // reports.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Own process group, so that stop() reaches the workers the emulator spawns;
    // and killed with us if this test process dies first.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    const QString firebase = peersDir() + QStringLiteral("/node_modules/.bin/firebase");
    process.start(firebase, {QStringLiteral("emulators:start"), QStringLiteral("--only"),
                             services.join(QLatin1Char(',')), QStringLiteral("--project"),
                             QString::fromLatin1(kProjectId)});
    if (!process.waitForStarted(30000))
        return fail(QStringLiteral("cannot run %1: %2").arg(firebase, process.errorString()));
    // Saved because QProcess reports 0 once the process has ended, while stop() still needs the
    // number to reach remaining workers.
    emulator->m_pid = process.processId();

    // The time limit begins here, so the wait for the process to start, up to 30 seconds, comes on
    // top of it.
    const QDeadlineTimer deadline(timeout);
    while (true) {
        // Waits at most 100 ms per pass. The result is ignored because a pass without output is
        // normal and the checks below must run anyway.
        process.waitForReadyRead(100);
        emulator->readOutput();
        // Searches everything gathered so far, so a ready line split across two reads is still
        // found.
        if (emulator->m_output.contains(QStringLiteral("All emulators ready")))
            break;
        if (process.state() == QProcess::NotRunning) {
            emulator->readOutput();
            g_stoppedEarly = true;
            QFile debugLog(dir + QStringLiteral("/firebase-debug.log"));
            const QString details = debugLog.open(QIODevice::ReadOnly)
                                        ? QString::fromUtf8(debugLog.readAll())
                                        : QString();
            return fail(QStringLiteral("the emulator stopped before it was ready:\n%1\n%2")
                            .arg(tail(emulator->m_output), tail(details, 15)));
        }
        if (deadline.hasExpired()) {
            // Copied first because stop() appends shutdown messages, which would push the lines
            // that explain the delay out of the tail.
            const QString output = emulator->m_output;
            emulator->stop();
            return fail(QStringLiteral("the emulator was not ready within %1 ms:\n%2")
                            .arg(timeout.count())
                            .arg(tail(output)));
        }
    }
    return emulator;
}

QString FirebaseEmulator::lastError() {
    return g_lastError;
}

FirebaseEmulator::~FirebaseEmulator() {
    stop();
}

// An unknown service gives an empty string, not an address with port 0.
QString FirebaseEmulator::hostPort(const QString &service) const {
    const quint16 p = port(service);
    return p == 0 ? QString() : QStringLiteral("127.0.0.1:%1").arg(p);
}

quint16 FirebaseEmulator::port(const QString &service) const {
    return m_ports.value(service, 0);
}

bool FirebaseEmulator::isRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

// Collects pending output first, so the text is current even if nothing has read the process since
// start(). The cast lets a const method do so.
QString FirebaseEmulator::output() const {
    const_cast<FirebaseEmulator *>(this)->readOutput();
    return m_output;
}

void FirebaseEmulator::readOutput() {
    if (m_process.state() != QProcess::NotRunning || m_process.bytesAvailable() > 0)
        m_output += QString::fromUtf8(m_process.readAll());
}

void FirebaseEmulator::stop() {
    // Makes a second call harmless, since m_pid is 0 after the first. The guard is essential: with
    // 0, the kill calls below would signal the test's own process group.
    if (m_pid <= 0)
        return;
    // The child made itself a group leader before running the tool, so its pid is also the group
    // id, and a negative number signals the whole group: for pid 4321, kill(-4321). Stopping can
    // block for up to 2 seconds after SIGTERM and 5 more after SIGKILL.
    const pid_t group = static_cast<pid_t>(m_pid);
    if (m_process.state() != QProcess::NotRunning) {
        // A clean shutdown waits for functions still running; no test needs that.
        ::kill(-group, SIGTERM);
        if (!m_process.waitForFinished(2000)) {
            ::kill(-group, SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    // Workers that outlived the emulator itself.
    ::kill(-group, SIGKILL);
    readOutput();
    m_pid = 0;
}

// Takes localId by value because the coroutine may outlive the caller's string. The auth service
// must be among those given to start(), as the address comes from hostPort().
QCoro::Task<bool> FirebaseEmulator::markEmailVerified(QString localId) const {
    QNetworkAccessManager rete;
    QNetworkRequest richiesta(
        QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/projects/%2/"
                            "accounts:update")
                 .arg(hostPort(QStringLiteral("auth")), projectId())));
    richiesta.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer owner"));
    richiesta.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray corpo = QJsonDocument(QJsonObject{{QStringLiteral("localId"), localId},
                                                       {QStringLiteral("emailVerified"), true}})
                                 .toJson(QJsonDocument::Compact);
    // Declared after the manager, so the reply is destroyed first. Both live in the coroutine
    // frame and survive the suspension below.
    std::unique_ptr<QNetworkReply> risposta(rete.post(richiesta, corpo));
    co_await risposta.get();
    // HTTP error statuses count as network errors in Qt, so a rejected update gives false just
    // like a failed connection.
    co_return risposta->error() == QNetworkReply::NoError;
}

} // namespace orv::test
