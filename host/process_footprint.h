#pragma once

#include <QJsonObject>
#include <QStringList>

namespace orv::host {

// What the running process holds: resident memory and the shared libraries
// mapped into it, read from /proc (nothing on other systems).
struct ProcessFootprint {
    qint64 rssKiB = -1;
    // Mapped shared objects, each file once, the dynamic loader included.
    QStringList libraries;
    // Since the process started, as the kernel counts it (10 ms steps).
    qint64 msSinceStart = -1;
};

ProcessFootprint currentFootprint();

// {"rssKiB", "libraries" (count), "libraryFiles", "msSinceStart"}
QJsonObject footprintJson(const ProcessFootprint &footprint);

} // namespace orv::host
