/*
 * Checks the host's menu bar: the application menu, the insertion of the update item into it, and
 * the arrow that Qt shows when the menus do not fit. Menus are built on real QMainWindow objects
 * and read back by their texts, so a changed label breaks these tests.
 */
#include "host/app_menu.h"
#include "host/drawn_extension_icons.h"
#include "host/updater.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace orv::host {
namespace {

TEST(ApplicationMenu, UpdateItemFollowsTheFirstItemAfterASeparator) {
    QMainWindow window;
    Updater updater(QUrl(), QStringLiteral("1.0.0"), &window);
    buildApplicationMenu(window.menuBar(), &window, QStringLiteral("1.0.0"));
    // With a second menu present, the test also shows that the update item lands in the first.
    window.menuBar()->addMenu(QStringLiteral("Altro"))->addAction(QStringLiteral("x"));
    ASSERT_TRUE(addUpdatesMenuItem(window.menuBar(), &updater));
    // firstMenuItems reports a separator as a dash.
    EXPECT_EQ(firstMenuItems(window.menuBar()),
              (QStringList{QStringLiteral("Informazioni su Orvanto"), QStringLiteral("-"),
                           QStringLiteral("Controlla aggiornamenti…"), QStringLiteral("Esci")}));
    EXPECT_EQ(window.menuBar()->actions().first()->text(), QStringLiteral("Orvanto"));
}

TEST(ApplicationMenu, NoFirstMenuChangesNothing) {
    QMainWindow window;
    Updater updater(QUrl(), QStringLiteral("1.0.0"));
    EXPECT_FALSE(addUpdatesMenuItem(nullptr, &updater));
    EXPECT_FALSE(addUpdatesMenuItem(window.menuBar(), &updater));
    // A bar entry without a submenu is no menu to add to: the call returns false and the bar keeps
    // its single entry.
    window.menuBar()->addAction(QStringLiteral("Senza sottomenu"));
    EXPECT_FALSE(addUpdatesMenuItem(window.menuBar(), &updater));
    EXPECT_EQ(window.menuBar()->actions().size(), 1);
}

// The menu bar's extension arrow is drawn by the program's style, pointing
// the bar's way, and shows when the menus do not fit.
TEST(ApplicationMenu, ExtensionArrowIsDrawn) {
    std::unique_ptr<QStyle> style(styleWithDrawnExtensionIcons());
    // Counts the pixels that are more than half opaque, so a missing or fully transparent icon
    // gives no ink and fails the check for more than 10.
    const auto inkOf = [&](QStyle::StandardPixmap which) {
        const QImage image = style->standardIcon(which, nullptr, nullptr).pixmap(16, 16).toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return std::pair(image, ink);
    };
    const auto [horizontal, horizontalInk] = inkOf(QStyle::SP_ToolBarHorizontalExtensionButton);
    const auto [vertical, verticalInk] = inkOf(QStyle::SP_ToolBarVerticalExtensionButton);
    EXPECT_GT(horizontalInk, 10);
    EXPECT_GT(verticalInk, 10);
    EXPECT_NE(horizontal, vertical);

    QMainWindow window;
    // setStyle takes no ownership: the unique_ptr keeps the style, and the bar is given back the
    // default one at the end, before the pointer frees it.
    window.menuBar()->setStyle(style.get());
    buildApplicationMenu(window.menuBar(), &window, QStringLiteral("1.0.0"));
    // Twelve extra menus cannot fit in a bar 320 pixels wide, which forces the extension button to
    // appear.
    for (int i = 0; i < 12; ++i)
        window.menuBar()->addMenu(QStringLiteral("Menu numero %1").arg(i));
    window.resize(320, 120);
    window.show();
    test::settle();
    const auto *extension = window.menuBar()->findChild<QToolButton *>();
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible()) << "the menus do not fit: the arrow shows";
    EXPECT_FALSE(extension->icon().isNull());
    test::salvaPng(&window, QStringLiteral("menu_freccia_estensione"));
    window.menuBar()->setStyle(nullptr);
}

} // namespace
} // namespace orv::host
