#pragma once

#include <QList>
#include <QRect>

#include <optional>

class QSettings;

namespace orv::host {

// The window's place on a first launch: the full height of the available
// area, at most 1050 wide, centred horizontally.
QRect firstLaunchGeometry(const QRect &available);

// The geometry saved under "MainWindow", or nothing when none was saved or it
// cannot be read. A saved place that lies on none of `screens` (a monitor was
// removed) is not used.
std::optional<QRect> savedGeometry(QSettings &settings, const QList<QRect> &screens);
void saveGeometry(QSettings &settings, const QRect &geometry);

} // namespace orv::host
