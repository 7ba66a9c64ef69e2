#pragma once

#include "platform/config/platform_config.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace orv::auth {
class AuthService;
}
namespace orv::db {
class Database;
}
namespace orv::desktop {
class AppLifecycle;
class Clipboard;
class FilePicker;
class FileSaver;
class HttpFetcher;
class IconBadge;
class LinkOpener;
class ShareService;
} // namespace orv::desktop
namespace orv::functions {
class FunctionsClient;
}
namespace orv::messaging {
class Messaging;
}
namespace orv::prefs {
class Preferences;
}
namespace orv::storage {
class FileStorage;
}

namespace orv::host {

class Updater;

// Every platform service of the program, created in one place from the
// platform configuration and handed to the application library's start-up.
// What a service gives the application:
//   database     the document database; also the program's local database
//   auth         sign-in with e-mail and password and the signed-in account
//   functions    the callable server functions
//   storage      uploaded documents
//   messaging    push messages (the launching one and the opened ones)
//   preferences  the local key-value preferences
//   iconBadge, filePicker, fileSaver, share, linkOpener, clipboard,
//   httpFetcher, lifecycle   the desktop: icon badge count, choosing files to
//                open, saving a file, sharing, opening links, copying text,
//                downloads, paused and resumed
//   config, dataDirectory    the cloud project's values and the platform's folders
// Dropping files onto a page is set up by the page itself (a drop target on
// its widget). Sign-in with a Google or an Apple account is not offered.
// A service that could not be created is null, with its reason in `problems`.
struct PlatformServices {
    config::PlatformConfig config;
    QString dataDirectory;

    std::shared_ptr<db::Database> database;
    std::shared_ptr<auth::AuthService> auth;
    std::shared_ptr<functions::FunctionsClient> functions;
    std::shared_ptr<storage::FileStorage> storage;
    std::shared_ptr<messaging::Messaging> messaging;
    std::shared_ptr<prefs::Preferences> preferences;

    std::shared_ptr<desktop::IconBadge> iconBadge;
    std::shared_ptr<desktop::FilePicker> filePicker;
    std::shared_ptr<desktop::FileSaver> fileSaver;
    std::shared_ptr<desktop::ShareService> share;
    std::shared_ptr<desktop::LinkOpener> linkOpener;
    std::shared_ptr<desktop::Clipboard> clipboard;
    std::shared_ptr<desktop::HttpFetcher> httpFetcher;
    std::shared_ptr<desktop::AppLifecycle> lifecycle;

    // Where the updater looks for a newer version; empty when none is configured.
    QUrl updateFeed;
    // Configuration warnings and services that could not be created.
    QStringList problems;

    // Gives the updater the desktop's link opener.
    void configureUpdater(Updater &updater) const;
};

// The services for a loaded configuration (embedded backend by default).
PlatformServices buildPlatformServices(const config::LoadedConfig &loaded);

// Reads the platform configuration from its usual place and builds the services.
PlatformServices buildPlatformServices();

} // namespace orv::host
