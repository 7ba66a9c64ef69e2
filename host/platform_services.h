#pragma once

#include <QUrl>

namespace orv::host {

class Updater;

// Every platform service of the program, created in one place from the
// platform configuration and handed to the application library's start-up.
struct PlatformServices {
    // Where the updater looks for a newer version; empty when none is configured.
    QUrl updateFeed;

    // Gives the updater the desktop's link opener.
    void configureUpdater(Updater &updater) const;
};

PlatformServices buildPlatformServices();

} // namespace orv::host
