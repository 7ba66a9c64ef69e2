/*
 * Checks where the main window opens: a centred default for the first launch, or the rectangle
 * kept in QSettings when it is still usable on the current screens. An absent or unusable
 * rectangle gives nullopt.
 */
#include "host/window_geometry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(WindowGeometry, FirstLaunchFillsTheHeightAtMost1050WideCentred) {
    struct Case {
        const char *name;
        QRect available;
        QRect expected;
    };
    // The left edge is the screen's x plus half of the width left over: (1440 - 1050) / 2 is 195,
    // and 1920 + 195 is 2115 on the second screen. Integer division leaves a width of 1051
    // starting at 0.
    const Case cases[] = {
        {"wide screen below a top bar", QRect(0, 25, 1440, 875), QRect(195, 25, 1050, 875)},
        {"second screen to the right", QRect(1920, 0, 1440, 875), QRect(2115, 0, 1050, 875)},
        {"narrow screen", QRect(0, 0, 900, 700), QRect(0, 0, 900, 700)},
        {"exactly 1050", QRect(10, 40, 1050, 800), QRect(10, 40, 1050, 800)},
        {"odd width", QRect(0, 0, 1051, 800), QRect(0, 0, 1050, 800)},
        {"4k", QRect(0, 0, 3840, 2100), QRect(1395, 0, 1050, 2100)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstLaunchGeometry(c.available), c.expected) << c.name;
}

TEST(WindowGeometry, SavedPlaceIsRestoredWhenItCanBeUsed) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("finestra.ini")), QSettings::IniFormat);
    const QList<QRect> screens{QRect(0, 0, 1440, 900)};
    EXPECT_EQ(savedGeometry(settings, screens), std::nullopt);

    saveGeometry(settings, QRect(40, 60, 800, 500));
    EXPECT_EQ(savedGeometry(settings, screens), QRect(40, 60, 800, 500));
    // The monitor it was on is gone.
    EXPECT_EQ(savedGeometry(settings, {QRect(-1920, 0, 1920, 1080)}), std::nullopt);

    // Writing under the key that saveGeometry uses puts a value of the wrong type, then an empty
    // rectangle, in front of savedGeometry; both count as nothing saved.
    settings.setValue(QStringLiteral("MainWindow/geometry"), QStringLiteral("not a rectangle"));
    EXPECT_EQ(savedGeometry(settings, screens), std::nullopt);
    settings.setValue(QStringLiteral("MainWindow/geometry"), QRect(0, 0, 0, 0));
    EXPECT_EQ(savedGeometry(settings, screens), std::nullopt);
}

} // namespace
} // namespace orv::host
