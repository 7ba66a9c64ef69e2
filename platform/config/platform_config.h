#pragma once

#include <QString>
#include <QStringList>

namespace orv::config {

enum class Backend { Embedded, Cloud };

// Values of the cloud project, used by the cloud backend and the server functions.
struct CloudProject {
    QString apiKey;
    QString projectId;
    QString storageBucket;
    QString functionsRegion = QStringLiteral("europe-west1");

    bool operator==(const CloudProject &) const = default;
};

// Emulator addresses as "host:port"; empty when not set.
struct EmulatorAddresses {
    QString auth;
    QString functions;
    QString firestore;
    QString storage;

    bool operator==(const EmulatorAddresses &) const = default;
};

// The platform's own settings, read by the host at start-up.
struct PlatformConfig {
    Backend backend = Backend::Embedded;
    QString dataDirectory; // the application's data location unless set
    CloudProject cloud;
    EmulatorAddresses emulators;
    QString updateFeed; // address of the update feed; empty when not set
    bool allowDirectEmailChange = false;
    int downloadTimeoutSeconds = 60; // the whole of one HTTP download
    // Address of the product's privacy-policy page shown to users; empty when not set.
    QString privacyPolicyUrl;

    bool operator==(const PlatformConfig &) const = default;
};

struct LoadedConfig {
    PlatformConfig config;
    // One line per problem found; each problem falls back to its default.
    QStringList warnings;
};

// The defaults: embedded backend, data in QStandardPaths::AppDataLocation.
PlatformConfig defaultPlatformConfig();

// orvanto/platform.json in the user's config directory.
QString defaultPlatformConfigPath();

// Reads the JSON file at path. A missing file gives the defaults without a
// warning; a file that is not a JSON object gives the defaults and one warning;
// a value of the wrong kind gives that value's default and one warning.
LoadedConfig loadPlatformConfig(const QString &path);

QString backendName(Backend backend);

} // namespace orv::config
