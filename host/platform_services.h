#pragma once

#include "main/main.h"
#include "platform/config/platform_config.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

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
// The services themselves are the application's own struct, so the start-up
// receives them as they are.
struct PlatformServices : ApplicationPlatform {
    config::PlatformConfig config;
    QString dataDirectory;

    // Where the updater looks for a newer version; empty when none is configured.
    QUrl updateFeed;
    // Configuration warnings and services that could not be created.
    QStringList problems;
    // Why the program cannot work, for the whole window: its database or its
    // accounts could not be opened (the reason and the file). Empty when it can.
    QString unusable;

    // Gives the updater the desktop's link opener.
    void configureUpdater(Updater &updater) const;
};

// The services for a loaded configuration (embedded backend by default).
PlatformServices buildPlatformServices(const config::LoadedConfig &loaded);

// What the window shows for a damaged database file: the reason (which starts
// with "Database danneggiato: <path>") and what the user can do.
QString damagedDatabaseText(const QString &reason, const QString &file);

// Waits for the check of the embedded database's file, which runs off the UI
// thread from the opening on; a damaged file makes the program unusable.
// Nothing to wait for on the cloud backend.
QCoro::Task<> awaitDatabaseCheck(PlatformServices &services);

// Reads the platform configuration from its usual place and builds the services.
PlatformServices buildPlatformServices();

} // namespace orv::host
