/*
 * Turns a command-line argument into an open cloud database. The prefix test tells such arguments
 * from file paths; opening then checks the URL's parts, decides from the host alone between
 * emulator and service, and picks the address option and token to match. Faults found here come
 * back as "invalid-argument" before any database is opened.
 */
#include "tools/orvanto-admin/cloud_target.h"

#include "platform/db/cloud/cloud_database.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace orv::admin {

namespace {

const QString kScheme = QStringLiteral("firestore");

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

} // namespace

bool isCloudTarget(const QString &argument) {
    return argument.startsWith(kScheme + QStringLiteral("://"));
}

QString cloudProjectOf(const QString &argument) {
    if (!isCloudTarget(argument))
        return {};
    // mid(1) drops the path's leading slash: "/demo" gives "demo".
    return QUrl(argument, QUrl::StrictMode).path().mid(1);
}

core::Result<std::shared_ptr<db::Database>> openCloudTarget(const QString &argument) {
    const QUrl url(argument, QUrl::StrictMode);
    const QString project = url.path().mid(1);
    // port() is -1 when the URL names none, so the port must be written out. A path such as "/a/b"
    // leaves "a/b" and is refused.
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 || project.isEmpty() ||
        project.contains(QLatin1Char('/')))
        return bad(QStringLiteral("database cloud \"%1\" non valido: si scrive "
                                  "firestore://HOST:PORTA/PROGETTO")
                       .arg(argument));
    const QString address = QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    // No name is looked up: QHostAddress parses only numeric addresses and stays null for a host
    // name, so "localhost" needs its own comparison.
    const QHostAddress host(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || host.isLoopback();
    // The service answers a project id of another form with an error that
    // carries no reason; the emulator takes any name.
    static const QRegularExpression projectForm(
        QStringLiteral("^([a-z][a-z0-9.-]*:)?[a-z][a-z0-9-]{4,28}[a-z0-9]$"));
    // One first letter, 4 to 28 characters and one last make the 6 to 30 of the message; the
    // optional prefix ending in a colon is not counted.
    if (!loopback && !projectForm.match(project).hasMatch())
        return bad(QStringLiteral("progetto \"%1\" non valido: l'id di un progetto ha da 6 a 30 "
                                  "caratteri, lettere minuscole, cifre e trattini, comincia con "
                                  "una lettera e non finisce con un trattino")
                       .arg(project));
    db::CloudDatabaseOptions options;
    options.projectId = project;
    QString token;
    if (loopback) {
        options.emulatorAddress = address;
        token = QStringLiteral("owner");
    } else {
        options.serviceAddress = address;
        token = qEnvironmentVariable("ORVANTO_ACCESS_TOKEN");
        if (token.isEmpty())
            return bad(QStringLiteral("per il database cloud serve un token di accesso in "
                                      "ORVANTO_ACCESS_TOKEN"));
    }
    // Each call gets the token captured here, whatever its flag; the environment is not read
    // again.
    options.idToken = [token](bool) -> QCoro::Task<core::Result<QString>> { co_return token; };
    return db::openCloudDatabase(options);
}

} // namespace orv::admin
