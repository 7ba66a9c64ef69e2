/*
 * Chooses the window's rectangle: the saved one if it is readable and still touches a screen, else
 * one fitted to the available area.
 */
#include "host/window_geometry.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>

namespace orv::host {

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
constexpr int kMaxFirstWidth = 1050;
} // namespace

QRect firstLaunchGeometry(const QRect &available) {
    const int width = std::min(available.width(), kMaxFirstWidth);
    // Centres the window: 1920 available from x 0 gives width 1050 and x 960 - 525 = 435.
    const int x = available.x() + available.width() / 2 - width / 2;
    return QRect(x, available.y(), width, available.height());
}

std::optional<QRect> savedGeometry(QSettings &settings, const QList<QRect> &screens) {
    const QVariant stored = settings.value(kGeometryKey);
    // Nothing saved is the normal first start, so it is not logged.
    if (!stored.isValid())
        return std::nullopt;
    const QRect rect = stored.toRect();
    if (stored.metaType().id() != QMetaType::QRect || !rect.isValid() || rect.isEmpty()) {
        qWarning() << "Saved window geometry cannot be read, fitting the window to the screen:"
                   << stored;
        return std::nullopt;
    }
    // One shared pixel is enough; with no screens listed the test is skipped.
    if (!screens.isEmpty() && std::none_of(screens.begin(), screens.end(),
                                           [&](const QRect &s) { return s.intersects(rect); })) {
        qWarning() << "Saved window geometry lies on no screen, fitting the window to the screen:"
                   << rect;
        return std::nullopt;
    }
    return rect;
}

void saveGeometry(QSettings &settings, const QRect &geometry) {
    settings.setValue(kGeometryKey, geometry);
    // Writes now, without waiting for the settings object to be destroyed.
    settings.sync();
}

} // namespace orv::host
