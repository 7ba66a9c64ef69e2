/*
 * Builds the platform settings in layers: defaults first, then each value of a JSON file that
 * passes its check. A Reader works through the document one object at a time and touches a setting
 * only when the value is acceptable, so a rejected value leaves the default in place and adds a
 * line to the shared warning list. Problems never stop the load; the caller gets a complete
 * configuration plus the warnings. Order matters in one place: the project id must be read before
 * the emulator addresses, because it decides which hosts they may name.
 */
#include "platform/config/platform_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

namespace orv::config {

namespace {

// Decides by the text alone, without a DNS lookup: a name other than localhost does not parse as
// an address and gives false, even if it would resolve to this machine.
bool isLoopbackHost(QString host) {
    // An IPv6 host may be written in brackets to set it apart from the port; QHostAddress parses
    // only the bare form, so "[::1]" becomes "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Reads the fields of one JSON object, collecting a warning per problem.
class Reader {
public:
    // Keeps a reference to the caller's list, so the list must outlive the Reader.
    Reader(const QString &path, QStringList &warnings)
        : m_path(path)
        , m_warnings(warnings) {}

    // Both texts go in through one arg call, so a "%2" inside the path is not mistaken for a
    // placeholder.
    void warn(const QString &what) { m_warnings << QStringLiteral("%1: %2").arg(m_path, what); }

    // Warns about keys nobody reads (usually a typo).
    void checkKeys(const QJsonObject &object, const QStringList &known, const QString &prefix) {
        // The match is exact, including case. The prefix only serves the message: "apikey" inside
        // cloud is reported as "cloud.apikey".
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key()))
                warn(QStringLiteral("unknown key \"%1%2\" ignored").arg(prefix, it.key()));
        }
    }

    // A text value; absent, null or wrong kind leaves target unchanged.
    void text(const QJsonObject &object, const QString &key, const QString &name, QString &target) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        if (!v.isString()) {
            warn(QStringLiteral("\"%1\" must be a text; the default is used").arg(name));
            return;
        }
        // An empty text counts as not set: the target keeps its value and no warning is given.
        if (!v.toString().isEmpty())
            target = v.toString();
    }

    void flag(const QJsonObject &object, const QString &key, bool &target) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        if (!v.isBool()) {
            warn(QStringLiteral("\"%1\" must be true or false; the default is used").arg(key));
            return;
        }
        target = v.toBool();
    }

    // A whole number from 1 to max; absent or null leaves target unchanged.
    void count(const QJsonObject &object, const QString &key, int max, int &target) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        // Anything but a number becomes -1 here. The range is tested before the conversion below,
        // so int(number) cannot overflow. With max 3600, 3600 passes, while 0, 3601 and 59.5 are
        // refused.
        const double number = v.toDouble(-1);
        if (!v.isDouble() || number < 1 || number > max || number != std::floor(number)) {
            warn(QStringLiteral("\"%1\" must be a whole number from 1 to %2; the default is used")
                     .arg(key)
                     .arg(max));
            return;
        }
        target = int(number);
    }

    // A nested object; absent or null gives an empty one.
    QJsonObject object(const QJsonObject &parent, const QString &key) {
        const QJsonValue v = parent.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        // After the warning the caller still gets an empty object, so its later reads find nothing
        // and keep the defaults.
        if (!v.isObject()) {
            warn(QStringLiteral("\"%1\" must be an object; the defaults are used").arg(key));
            return {};
        }
        return v.toObject();
    }

    // "host:port" with a port from 1 to 65535; the host on this machine unless
    // the project is a demo one (emulators speak without encryption).
    void address(const QJsonObject &object, const QString &key, bool demoProject, QString &target) {
        const QString name = QStringLiteral("emulators.") + key;
        QString value;
        // Read into a local first, so the target changes only after the checks below have passed.
        text(object, key, name, value);
        if (value.isEmpty())
            return;
        // The last colon separates the port, since an IPv6 host has colons of its own: "::1:9099"
        // splits into "::1" and 9099.
        const int colon = value.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const int port = colon > 0 ? value.mid(colon + 1).toInt(&portOk) : 0;
        const bool plainHost =
            !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char(' '));
        if (colon <= 0 || !plainHost || !portOk || port < 1 || port > 65535) {
            warn(QStringLiteral("\"%1\" must be host:port, not \"%2\"; ignored").arg(name, value));
            return;
        }
        if (!demoProject && !isLoopbackHost(value.left(colon))) {
            warn(QStringLiteral("\"%1\" must be on this machine (127.0.0.1, ::1, localhost) "
                                "unless the project id starts with \"demo-\", not \"%2\"; ignored")
                     .arg(name, value));
            return;
        }
        target = value;
    }

private:
    QString m_path;
    QStringList &m_warnings;
};

} // namespace

// Gives the same spellings that loadPlatformConfig accepts for "backend".
QString backendName(Backend backend) {
    return backend == Backend::Cloud ? QStringLiteral("cloud") : QStringLiteral("embedded");
}

PlatformConfig defaultPlatformConfig() {
    PlatformConfig config;
    // Qt builds this folder from the organization and application names, so they must be set
    // before this call.
    config.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return config;
}

QString defaultPlatformConfigPath() {
    // The generic location does not depend on the application name, so programs with different
    // names find the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvanto/platform.json");
}

LoadedConfig loadPlatformConfig(const QString &path) {
    // Starting from the defaults lets every early return below hand back a usable configuration.
    LoadedConfig loaded{defaultPlatformConfig(), {}};
    if (!QFileInfo::exists(path))
        return loaded;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.warnings << QStringLiteral("%1: cannot be read (%2); the defaults are used")
                               .arg(path, file.errorString());
        return loaded;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        loaded.warnings << QStringLiteral(
                               "%1: not valid JSON (%2 at offset %3); the defaults are used")
                               .arg(path, error.errorString())
                               .arg(error.offset);
        return loaded;
    }
    if (!doc.isObject()) {
        loaded.warnings
            << QStringLiteral("%1: must hold a JSON object; the defaults are used").arg(path);
        return loaded;
    }

    const QJsonObject root = doc.object();
    // Refers into the result, so each accepted value lands directly in what is returned.
    PlatformConfig &c = loaded.config;
    Reader r(path, loaded.warnings);
    r.checkKeys(root,
                {QStringLiteral("backend"), QStringLiteral("dataDirectory"),
                 QStringLiteral("cloud"), QStringLiteral("emulators"), QStringLiteral("updateFeed"),
                 QStringLiteral("allowDirectEmailChange"), QStringLiteral("downloadTimeoutSeconds"),
                 QStringLiteral("privacyPolicyUrl")},
                {});

    // Stays empty when the key is absent or of the wrong kind, so a wrong kind is warned about
    // once, by text(), and not again below. The comparison is case-sensitive: "Cloud" is refused.
    QString backend;
    r.text(root, QStringLiteral("backend"), QStringLiteral("backend"), backend);
    if (backend == QLatin1String("cloud"))
        c.backend = Backend::Cloud;
    else if (!backend.isEmpty() && backend != QLatin1String("embedded"))
        r.warn(QStringLiteral("\"backend\" must be \"embedded\" or \"cloud\", not \"%1\"; "
                              "\"embedded\" is used")
                   .arg(backend));

    QString dataDirectory;
    r.text(root, QStringLiteral("dataDirectory"), QStringLiteral("dataDirectory"), dataDirectory);
    // A relative folder would depend on where the program was started from.
    if (!dataDirectory.isEmpty() && QDir::isRelativePath(dataDirectory))
        r.warn(QStringLiteral("\"dataDirectory\" must be an absolute path, not \"%1\"; "
                              "the default is used")
                   .arg(dataDirectory));
    else if (!dataDirectory.isEmpty())
        c.dataDirectory = dataDirectory;
    QString updateFeed;
    r.text(root, QStringLiteral("updateFeed"), QStringLiteral("updateFeed"), updateFeed);
    // The feed names what to install: it is only trusted over https.
    if (!updateFeed.isEmpty() &&
        QUrl(updateFeed.trimmed()).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive))
        r.warn(QStringLiteral("\"updateFeed\" must be an https address, not \"%1\"; ignored")
                   .arg(updateFeed));
    else
        c.updateFeed = updateFeed;
    r.flag(root, QStringLiteral("allowDirectEmailChange"), c.allowDirectEmailChange);
    r.count(root, QStringLiteral("downloadTimeoutSeconds"), 3600, c.downloadTimeoutSeconds);
    // Handed on as written: the link opener refuses what it may not open.
    r.text(root, QStringLiteral("privacyPolicyUrl"), QStringLiteral("privacyPolicyUrl"),
           c.privacyPolicyUrl);

    // Without a "cloud" object the reads below find nothing, so functionsRegion keeps its built-in
    // value.
    const QJsonObject cloud = r.object(root, QStringLiteral("cloud"));
    r.checkKeys(cloud,
                {QStringLiteral("apiKey"), QStringLiteral("projectId"),
                 QStringLiteral("storageBucket"), QStringLiteral("functionsRegion")},
                QStringLiteral("cloud."));
    r.text(cloud, QStringLiteral("apiKey"), QStringLiteral("cloud.apiKey"), c.cloud.apiKey);
    r.text(cloud, QStringLiteral("projectId"), QStringLiteral("cloud.projectId"),
           c.cloud.projectId);
    r.text(cloud, QStringLiteral("storageBucket"), QStringLiteral("cloud.storageBucket"),
           c.cloud.storageBucket);
    r.text(cloud, QStringLiteral("functionsRegion"), QStringLiteral("cloud.functionsRegion"),
           c.cloud.functionsRegion);

    const QJsonObject emulators = r.object(root, QStringLiteral("emulators"));
    r.checkKeys(emulators,
                {QStringLiteral("auth"), QStringLiteral("functions"), QStringLiteral("firestore"),
                 QStringLiteral("storage")},
                QStringLiteral("emulators."));
    const bool demo = c.cloud.projectId.startsWith(QLatin1String("demo-"));
    r.address(emulators, QStringLiteral("auth"), demo, c.emulators.auth);
    r.address(emulators, QStringLiteral("functions"), demo, c.emulators.functions);
    r.address(emulators, QStringLiteral("firestore"), demo, c.emulators.firestore);
    r.address(emulators, QStringLiteral("storage"), demo, c.emulators.storage);
    return loaded;
}

} // namespace orv::config
