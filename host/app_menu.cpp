/*
 * Builds the window's first menu, adds the update entry to it and lists its texts. The later
 * functions find the menu by its position in the bar, not by object name, so buildApplicationMenu
 * has to run first, on a bar with no earlier menu. The entries act through signal connections,
 * each tied to an object whose destruction ends it.
 */
#include "host/app_menu.h"

#include "host/updater.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace orv::host {

QMenu *buildApplicationMenu(QMenuBar *menuBar, QWidget *window, const QString &version) {
    QMenu *menu = menuBar->addMenu(QStringLiteral("Orvanto"));
    menu->setObjectName(QStringLiteral("menu_applicazione"));
    QAction *about = menu->addAction(QStringLiteral("Informazioni su Orvanto"));
    // NoRole stops Qt from moving the entry elsewhere because of its text on platforms with an
    // application menu.
    about->setMenuRole(QAction::NoRole);
    QObject::connect(about, &QAction::triggered, window, [window, version] {
        auto *box =
            new QMessageBox(QMessageBox::Information, QStringLiteral("Informazioni su Orvanto"),
                            QStringLiteral("Orvanto %1").arg(version), QMessageBox::Ok, window);
        // show() returns at once, so the box deletes itself when closed; the window, as its
        // parent, deletes it if it goes first.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
    QAction *quit = menu->addAction(QStringLiteral("Esci"));
    quit->setMenuRole(QAction::NoRole);
    quit->setShortcut(QKeySequence::Quit);
    // Closing the windows (rather than quitting outright) lets the window save its place.
    QObject::connect(quit, &QAction::triggered, qApp, [] { QApplication::closeAllWindows(); });
    return menu;
}

bool addUpdatesMenuItem(QMenuBar *menuBar, Updater *updater) {
    if (!menuBar)
        return false;
    const QList<QAction *> items = menuBar->actions();
    if (items.isEmpty() || !items.first()->menu())
        return false;
    QMenu *menu = items.first()->menu();
    QAction *check = new QAction(QStringLiteral("Controlla aggiornamenti…"), menu);
    check->setObjectName(QStringLiteral("controlla_aggiornamenti"));
    check->setMenuRole(QAction::NoRole);
    QObject::connect(check, &QAction::triggered, updater, &Updater::checkForUpdates);
    const QList<QAction *> existing = menu->actions();
    // Both insertions go before this same action, so they keep their order: [about, quit] becomes
    // [about, separator, check, quit]. With fewer than two entries it is null, and insertAction
    // then appends.
    QAction *afterFirst = existing.size() > 1 ? existing.at(1) : nullptr;
    QAction *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(afterFirst, separator);
    menu->insertAction(afterFirst, check);
    return true;
}

QStringList firstMenuItems(const QMenuBar *menuBar) {
    QStringList texts;
    // A null bar, an empty one or a first item without a menu all give an empty list.
    const QList<QAction *> items = menuBar ? menuBar->actions() : QList<QAction *>();
    if (items.isEmpty() || !items.first()->menu())
        return texts;
    for (const QAction *action : items.first()->menu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace orv::host
