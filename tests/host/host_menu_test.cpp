#include "host/app_menu.h"
#include "host/updater.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(ApplicationMenu, UpdateItemFollowsTheFirstItemAfterASeparator) {
    QMainWindow window;
    Updater updater(QUrl(), QStringLiteral("1.0.0"), &window);
    buildApplicationMenu(window.menuBar(), &window, QStringLiteral("1.0.0"));
    window.menuBar()->addMenu(QStringLiteral("Altro"))->addAction(QStringLiteral("x"));
    ASSERT_TRUE(addUpdatesMenuItem(window.menuBar(), &updater));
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
    window.menuBar()->addAction(QStringLiteral("Senza sottomenu"));
    EXPECT_FALSE(addUpdatesMenuItem(window.menuBar(), &updater));
    EXPECT_EQ(window.menuBar()->actions().size(), 1);
}

} // namespace
} // namespace orv::host
