// The desktop's keyboard habits in forms, sheets and dialogs, the typed time
// of the time picker, and Qt's own texts in Italian.
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "platform/ui/qt_italian.h"
#include "platform/ui/typed_time.h"
#include "tests/support/test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <functional>

#include <gtest/gtest.h>

using namespace orv;
using orv::test::settle;

namespace {

struct KeysWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<QWidget> page;

    KeysWindow() {
        window->resize(400, 600);
        page = new QWidget(window.get());
        page->setGeometry(window->rect());
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

// A form with a one-line field, a multi-line one, a silent one and a main
// button that counts its presses.
struct KeysForm {
    QWidget *form = new QWidget;
    QLineEdit *line = new QLineEdit(form);
    QPlainTextEdit *notes = new QPlainTextEdit(form);
    QLineEdit *silent = new QLineEdit(form);
    QPushButton *main = new QPushButton(QStringLiteral("Invia"), form);
    int presses = 0;

    KeysForm() {
        auto *col = new QVBoxLayout(form);
        for (QWidget *w : std::initializer_list<QWidget *>{line, notes, silent, main})
            col->addWidget(w);
        QObject::connect(main, &QPushButton::clicked, form, [this] { ++presses; });
        ui::setMainButton(form, main);
        ui::setEnterPressesNothing(silent);
    }
};

} // namespace

TEST(FormKeys, EnterPressesTheEnabledMainButtonFromOneLineFieldsOnly) {
    KeysWindow win;
    KeysForm f;
    f.form->setParent(win.page);
    f.form->resize(400, 400);
    f.form->show();

    QTest::keyClick(f.line, Qt::Key_Return);
    QTest::keyClick(f.line, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.presses, 2);

    // A multi-line field keeps Enter as a new line.
    QTest::keyClicks(f.notes, QStringLiteral("a"));
    QTest::keyClick(f.notes, Qt::Key_Return);
    EXPECT_EQ(f.notes->toPlainText(), QStringLiteral("a\n"));
    // A field where Enter does nothing, and Enter with a modifier.
    QTest::keyClick(f.silent, Qt::Key_Return);
    QTest::keyClick(f.line, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.presses, 2);

    // Disabled or hidden, the main button is not pressed.
    f.main->setEnabled(false);
    QTest::keyClick(f.line, Qt::Key_Return);
    f.main->setEnabled(true);
    f.main->hide();
    QTest::keyClick(f.line, Qt::Key_Return);
    EXPECT_EQ(f.presses, 2);
    EXPECT_EQ(ui::mainButtonWithin(win.window.get()), nullptr);
    f.main->show();
    EXPECT_EQ(ui::mainButtonWithin(win.window.get()), f.main);
}

// Enter on a focused control is that control's, as Space is: a button or a
// check box is pressed, a drop-down opens; never the form's main button,
// whether the form is on a page or in a sheet. From a one-line field (a
// spin box too) Enter still presses the main button.
TEST(FormKeys, EnterOnAFocusedControlIsThatControls) {
    KeysWindow win;
    struct Modulo {
        QWidget *form = new QWidget;
        QLineEdit *line = new QLineEdit(form);
        QSpinBox *spin = new QSpinBox(form);
        QPushButton *other = new QPushButton(QStringLiteral("Altro"), form);
        QToolButton *icon = new QToolButton(form);
        QCheckBox *check = new QCheckBox(QStringLiteral("Spunta"), form);
        QComboBox *combo = new QComboBox(form);
        QPushButton *main = new QPushButton(QStringLiteral("Invia"), form);
        int mainPresses = 0, otherPresses = 0, iconPresses = 0;

        Modulo() {
            auto *col = new QVBoxLayout(form);
            for (QWidget *w :
                 std::initializer_list<QWidget *>{line, spin, other, icon, check, combo, main})
                col->addWidget(w);
            icon->setFocusPolicy(Qt::StrongFocus);
            combo->addItems({QStringLiteral("uno"), QStringLiteral("due")});
            QObject::connect(main, &QPushButton::clicked, form, [this] { ++mainPresses; });
            QObject::connect(other, &QPushButton::clicked, form, [this] { ++otherPresses; });
            QObject::connect(icon, &QToolButton::clicked, form, [this] { ++iconPresses; });
            ui::setMainButton(form, main);
        }
    };
    const auto prova = [](Modulo &m, Qt::Key tasto) {
        SCOPED_TRACE(tasto == Qt::Key_Space ? "Space" : "Enter");
        const auto premi = [tasto](QWidget *w) {
            w->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), w);
            QTest::keyClick(w, tasto);
            settle();
        };
        premi(m.other);
        EXPECT_EQ(m.otherPresses, 1);
        premi(m.icon);
        EXPECT_EQ(m.iconPresses, 1);
        premi(m.check);
        EXPECT_TRUE(m.check->isChecked());
        premi(m.check);
        EXPECT_FALSE(m.check->isChecked());
        premi(m.combo);
        EXPECT_TRUE(m.combo->view()->isVisible());
        m.combo->hidePopup();
        settle();
        EXPECT_EQ(m.mainPresses, 0);
        premi(m.main);
        EXPECT_EQ(m.mainPresses, 1);
        m.mainPresses = m.otherPresses = m.iconPresses = 0;
    };

    // On a page.
    Modulo pagina;
    pagina.form->setParent(win.page);
    pagina.form->resize(400, 400);
    pagina.form->show();
    prova(pagina, Qt::Key_Return);
    prova(pagina, Qt::Key_Space);
    for (QWidget *campo : std::initializer_list<QWidget *>{pagina.line, pagina.spin}) {
        campo->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(pagina.mainPresses, 2);
    EXPECT_EQ(pagina.otherPresses, 0);

    // In a sheet, whose own Enter presses the main button when nothing inside has the focus.
    Modulo foglio;
    QCoro::Task<QVariant> sheet = ui::showBottomSheet(win.page, foglio.form);
    settle();
    prova(foglio, Qt::Key_Return);
    prova(foglio, Qt::Key_Space);
    EXPECT_FALSE(sheet.isReady());
    ui::ModalOverlay *overlay = ui::ModalOverlay::openOverlays(win.window.get()).first();
    overlay->setFocus();
    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_EQ(foglio.mainPresses, 1);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());
}

// A control the program draws itself (not a button) as a form's main action:
// pressed by Enter while shown and enabled, also from the sheet's own Enter,
// and a press that rebuilds the form (registering a new control) is safe.
TEST(FormKeys, ADrawnControlAsTheMainAction) {
    KeysWindow win;
    auto *form = new QWidget(win.page);
    auto *line = new QLineEdit(form);
    auto *drawn = new QWidget(form);
    auto *col = new QVBoxLayout(form);
    col->addWidget(line);
    col->addWidget(drawn);
    form->resize(300, 200);
    form->show();
    int presses = 0;
    std::function<void()> rebuild;
    rebuild = [&] {
        ++presses;
        ui::setMainAction(form, drawn, rebuild);
    };
    ui::setMainAction(form, drawn, rebuild);

    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(ui::mainControlWithin(win.window.get()), drawn);
    EXPECT_EQ(ui::mainButtonWithin(win.window.get()), nullptr) << "not a button";
    EXPECT_TRUE(ui::pressMainButtonWithin(win.window.get()));
    EXPECT_EQ(presses, 3);

    drawn->setEnabled(false);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(ui::pressMainButtonWithin(win.window.get()));
    EXPECT_EQ(presses, 3);
}

TEST(FormKeys, TabStopsFollowWhatTheReaderSees) {
    KeysWindow win;
    // Made bottom-up and right to left: the focus chain's order is not the
    // visual one.
    auto *bottom = new QLineEdit(win.page);
    bottom->setGeometry(10, 300, 100, 30);
    auto *right = new QLineEdit(win.page);
    right->setGeometry(200, 52, 100, 30);
    auto *left = new QLineEdit(win.page);
    left->setGeometry(10, 50, 100, 30);
    auto *label = new QLabel(QStringLiteral("Nome"), win.page);
    label->setGeometry(10, 10, 100, 30);
    auto *hidden = new QLineEdit(win.page);
    hidden->setGeometry(10, 200, 100, 30);
    hidden->hide();
    for (QWidget *w : win.page->findChildren<QWidget *>())
        if (w != hidden)
            w->show();
    EXPECT_EQ(ui::tabStopsInVisualOrder(win.page), (QList<QWidget *>{left, right, bottom}));
}

// A filter column beside a list: Tab goes through the column, then the
// list's current row, then what lies below both; the other rows of the list,
// in view or not, are no stops.
TEST(FormKeys, PanelsAndLongListsAreTakenWhole) {
    KeysWindow win;
    auto *column = new QWidget(win.page);
    column->setGeometry(0, 0, 120, 500);
    ui::setTabPanel(column);
    QList<QWidget *> filters;
    for (int i = 0; i < 3; ++i) {
        auto *f = new QLineEdit(column);
        f->setGeometry(5, 10 + 60 * i, 100, 30);
        filters << f;
    }
    ui::KeyedListModel<int> model;
    QStringList keys;
    QList<int> values;
    for (int i = 0; i < 50; ++i) {
        keys << QStringLiteral("r%1").arg(i);
        values << i;
    }
    model.update(keys, values, {});
    auto *list = new ui::LongListView(win.page);
    list->setGeometry(130, 0, 260, 500);
    list->setEstimatedRowHeight(40);
    list->setRowFactory([](const QModelIndex &i, QWidget *parent) {
        auto *row = new QWidget(parent);
        row->setFixedHeight(40);
        auto *a = new QPushButton(QStringLiteral("a%1").arg(i.row()), row);
        a->setObjectName(QStringLiteral("a%1").arg(i.row()));
        a->setGeometry(0, 5, 80, 30);
        auto *b = new QPushButton(QStringLiteral("b%1").arg(i.row()), row);
        b->setObjectName(QStringLiteral("b%1").arg(i.row()));
        b->setGeometry(90, 5, 80, 30);
        return row;
    });
    list->setModel(&model);
    auto *below = new QLineEdit(win.page);
    below->setGeometry(10, 520, 100, 30);
    for (QWidget *w : win.page->findChildren<QWidget *>())
        w->show();
    list->layoutNow();
    settle();
    const auto names = [&] {
        QStringList out;
        for (QWidget *w : ui::tabStopsInVisualOrder(win.page))
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
        return out;
    };
    for (int i = 0; i < 3; ++i)
        filters[i]->setObjectName(QStringLiteral("f%1").arg(i));
    below->setObjectName(QStringLiteral("below"));
    EXPECT_EQ(names(), (QStringList{"f0", "f1", "f2", "a0", "b0", "below"}));
    list->setCurrentRow(30, false);
    EXPECT_EQ(names(), (QStringList{"f0", "f1", "f2", "a30", "b30", "below"}));
    EXPECT_TRUE(list->rowInView(30));
}

// The arrows move the current row through every row of a long list, each
// brought into view with the keyboard on it; Enter on a row scrolled away
// only brings it back.
TEST(FormKeys, ArrowsMoveThroughEveryRowOfALongList) {
    KeysWindow win;
    ui::KeyedListModel<int> model;
    QStringList keys;
    QList<int> values;
    for (int i = 0; i < 2000; ++i) {
        keys << QStringLiteral("r%1").arg(i);
        values << i;
    }
    model.update(keys, values, {});
    int pressed = -1;
    auto *before = new QLineEdit(win.page);
    before->setGeometry(0, 0, 100, 30);
    auto *list = new ui::LongListView(win.page);
    list->setGeometry(0, 40, 400, 400);
    list->setEstimatedRowHeight(50);
    list->setRowFactory([&pressed](const QModelIndex &i, QWidget *parent) {
        auto *row = new QPushButton(QStringLiteral("riga %1").arg(i.row()), parent);
        row->setFixedHeight(50);
        const int n = i.row();
        QObject::connect(row, &QPushButton::clicked, row, [&pressed, n] { pressed = n; });
        return row;
    });
    list->setModel(&model);
    auto *after = new QLineEdit(win.page);
    after->setGeometry(0, 460, 100, 30);
    for (QWidget *w : win.page->findChildren<QWidget *>())
        w->show();
    settle();
    const auto rowOfFocus = [&] {
        auto *f = qobject_cast<QPushButton *>(QApplication::focusWidget());
        return f && f->parentWidget() == list->viewport() ? f->text().mid(5).toInt() : -1;
    };
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ui::focusNextWithin(win.page, true));
    EXPECT_EQ(rowOfFocus(), 0);
    struct Step {
        Qt::Key key;
        int row;
    };
    const Step steps[] = {{Qt::Key_Down, 1},   {Qt::Key_Down, 2},  {Qt::Key_PageDown, 10},
                          {Qt::Key_End, 1999}, {Qt::Key_Up, 1998}, {Qt::Key_PageUp, 1990},
                          {Qt::Key_Home, 0}};
    for (const Step &step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        const int r = rowOfFocus();
        if (step.key == Qt::Key_PageDown || step.key == Qt::Key_PageUp)
            EXPECT_NEAR(r, step.row, 2) << step.key;
        else
            EXPECT_EQ(r, step.row) << step.key;
        EXPECT_TRUE(list->rowInView(list->currentRow())) << step.key;
        EXPECT_EQ(list->currentRow(), r);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    // Tab leaves the list for what follows it; Shift+Tab comes back to its row.
    ASSERT_TRUE(ui::focusNextWithin(win.page, true));
    EXPECT_EQ(QApplication::focusWidget(), after);
    ASSERT_TRUE(ui::focusNextWithin(win.page, false));
    EXPECT_EQ(rowOfFocus(), 1999);
    // Scrolled away by the wheel: Enter brings the row back and presses nothing.
    list->verticalScrollBar()->setValue(0);
    settle();
    ASSERT_FALSE(list->rowInView(1999));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pressed, -1);
    EXPECT_TRUE(list->rowInView(1999));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(pressed, 1999);
    EXPECT_LT(list->rowWidgets().size(), 40);
}

TEST(OverlayKeys, EscapeClosesASheetButNotOneThatMayNotBeDismissed) {
    KeysWindow win;
    auto *pageField = new QLineEdit(win.page);
    pageField->show();
    pageField->setFocus();

    KeysForm f;
    QCoro::Task<QVariant> sheet = ui::showBottomSheet(win.page, f.form);
    settle();
    // The sheet has the keyboard; a field inside it takes typing.
    EXPECT_NE(QApplication::focusWidget(), pageField);
    f.line->setFocus();

    // A loading sheet over it: Escape, wherever the focus is, closes nothing.
    auto *loading = new QLabel(QStringLiteral("Attendere"));
    ui::OverlayOptions fixed{ui::OverlayPlacement::bottomSheet};
    fixed.dismissible = false;
    auto *loadingSheet = new ui::ModalOverlay(win.page, loading, fixed);
    loadingSheet->show();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), loadingSheet);
    QTest::keyClick(loadingSheet, Qt::Key_Escape);
    QTest::keyClick(f.line, Qt::Key_Escape);
    QTest::keyClick(pageField, Qt::Key_Escape);
    // Keys meant for what lies under it are dropped too.
    QTest::keyClicks(f.line, QStringLiteral("xy"));
    QTest::keyClick(f.line, Qt::Key_Return);
    settle();
    EXPECT_FALSE(sheet.isReady());
    EXPECT_EQ(ui::ModalOverlay::openOverlays(win.window.get()).size(), 2);
    EXPECT_TRUE(f.line->text().isEmpty());
    EXPECT_EQ(f.presses, 0);

    // Once the loading sheet is gone, Escape closes the sheet as a click
    // outside does, and the page has its focus back.
    loadingSheet->closeWith({});
    settle();
    f.line->setFocus();
    QTest::keyClick(f.line, Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), pageField);
    EXPECT_EQ(f.presses, 0);
}

TEST(OverlayKeys, EnterAndTabStayInsideTheDialog) {
    KeysWindow win;
    // The page's own form must not see keys typed in the dialog.
    KeysForm pageForm;
    pageForm.form->setParent(win.page);
    pageForm.form->show();

    KeysForm f;
    QObject::connect(f.main, &QPushButton::clicked, f.form, [&f] { ui::closeOverlay(f.form, 5); });
    QCoro::Task<QVariant> dialog = ui::showDialog(win.page, f.form);
    settle();
    // The first field has the keyboard; Tab goes round the dialog's fields
    // and never reaches the page.
    EXPECT_EQ(QApplication::focusWidget(), f.line);
    QList<QWidget *> seen;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget();
    }
    EXPECT_EQ(seen, (QList<QWidget *>{f.notes, f.silent, f.main, f.line, f.notes}));
    // Backtab goes back the same way and wraps from the first field to the last stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.line);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.main);

    // Enter typed in the first field presses the dialog's main button, not the page's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.line);
    QTest::keyClicks(f.line, QStringLiteral("ok"));
    QTest::keyClick(f.line, Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(dialog).toInt(), 5);
    EXPECT_EQ(pageForm.presses, 0);
}

// A sheet opens with its first text field focused, marked as a field reached
// by Tab, so typing lands there. Once text is typed, Space on a button that
// closes the sheet does nothing; Escape still closes it, and without typed
// text the button closes it as before. The main button keeps its keys.
TEST(OverlayKeys, FirstFieldTakesTheKeysAndOnlyEscapeDropsTypedText) {
    KeysWindow win;
    const auto foglio = [](QPushButton *&chiudi, QPushButton *&salva, QLineEdit *&campo) {
        auto *w = new QWidget;
        auto *col = new QVBoxLayout(w);
        chiudi = new QPushButton(QStringLiteral("X"), w);
        col->addWidget(chiudi);
        col->addWidget(new QLabel(QStringLiteral("Note"), w));
        campo = new QLineEdit(w);
        col->addWidget(campo);
        salva = new QPushButton(QStringLiteral("Conferma"), w);
        col->addWidget(salva);
        QObject::connect(chiudi, &QPushButton::clicked, w, [w] { ui::closeOverlay(w); });
        QObject::connect(salva, &QPushButton::clicked, w,
                         [w, campo] { ui::closeOverlay(w, campo->text()); });
        ui::setMainButton(w, salva);
        return w;
    };
    QPushButton *chiudi = nullptr, *salva = nullptr;
    QLineEdit *campo = nullptr;
    QCoro::Task<QVariant> sheet = ui::showBottomSheet(win.page, foglio(chiudi, salva, campo));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), campo);
    EXPECT_EQ(campo->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("vegano"));
    EXPECT_EQ(campo->text(), QStringLiteral("vegano"));
    // Tab round to the close button, then Space: the sheet stays, text kept.
    for (QWidget *w = QApplication::focusWidget(); w != chiudi; w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(chiudi, Qt::Key_Space);
    settle();
    EXPECT_FALSE(sheet.isReady());
    EXPECT_EQ(campo->text(), QStringLiteral("vegano"));
    // Space on the main button saves and closes.
    salva->setFocus(Qt::TabFocusReason);
    QTest::keyClick(salva, Qt::Key_Space);
    EXPECT_EQ(QCoro::waitFor(sheet).toString(), QStringLiteral("vegano"));

    // Escape drops typed text.
    sheet = ui::showBottomSheet(win.page, foglio(chiudi, salva, campo));
    settle();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QTest::keyClick(campo, Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());

    // Without typed text Space on the close button closes; so does a click
    // with text typed.
    sheet = ui::showBottomSheet(win.page, foglio(chiudi, salva, campo));
    settle();
    chiudi->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chiudi, Qt::Key_Space);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());
    sheet = ui::showBottomSheet(win.page, foglio(chiudi, salva, campo));
    settle();
    QTest::keyClicks(campo, QStringLiteral("x"));
    QTest::mouseClick(chiudi, Qt::LeftButton);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());
}

// A layer the window stacks over an open sheet (a drop-down's menu) keeps
// its keys: typing reaches it and its Escape is not the sheet's.
TEST(OverlayKeys, WhatLiesAboveTheSheetKeepsItsKeys) {
    KeysWindow win;
    QCoro::Task<QVariant> sheet = ui::showBottomSheet(win.page, new QLabel(QStringLiteral("x")));
    settle();
    auto *menu = new QLineEdit(win.window.get());
    menu->show();
    menu->raise();
    menu->setFocus();
    QTest::keyClicks(menu, QStringLiteral("ab"));
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
    EXPECT_EQ(menu->text(), QStringLiteral("ab"));
    EXPECT_FALSE(sheet.isReady());
    delete menu;
    QTest::keyClick(ui::ModalOverlay::openOverlays(win.window.get()).first(), Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(sheet).isValid());
}

TEST(OverlayKeys, EnterConfirmsTheStandardDialogs) {
    KeysWindow win;
    QCoro::Task<bool> question =
        ui::showConfirm(win.page, QStringLiteral("Elimina"), QStringLiteral("Sei sicuro?"));
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QCoro::waitFor(question));
    // Enter on a focused button is that button's: "Annulla" answers no.
    for (const bool conferma : {false, true}) {
        question =
            ui::showConfirm(win.page, QStringLiteral("Elimina"), QStringLiteral("Sei sicuro?"));
        settle();
        QWidget *bottone = ui::ModalOverlay::openOverlays(win.window.get())
                               .first()
                               ->findChild<QWidget *>(conferma ? QStringLiteral("dialog_confirm")
                                                               : QStringLiteral("dialog_cancel"));
        ASSERT_TRUE(bottone);
        for (int i = 0; i < 4 && QApplication::focusWidget() != bottone; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), bottone);
        QTest::keyClick(bottone, Qt::Key_Return);
        EXPECT_EQ(QCoro::waitFor(question), conferma);
    }

    QCoro::Task<std::optional<QDate>> day =
        ui::showDatePicker(win.page, QDate(2026, 3, 4), QDate(2026, 1, 1), QDate(2026, 12, 31));
    settle();
    QTest::keyClick(ui::ModalOverlay::openOverlays(win.window.get()).first(), Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(day), std::optional<QDate>(QDate(2026, 3, 4)));
}

TEST(TypedTime, ReadsTheWaysATimeIsTyped) {
    const struct {
        const char *typed;
        std::optional<QTime> time;
    } cases[] = {
        {"1530", QTime(15, 30)}, {"15:30", QTime(15, 30)}, {"15.30", QTime(15, 30)},
        {"930", QTime(9, 30)},   {"9:5", QTime(9, 5)},     {"9", QTime(9, 0)},
        {"15", QTime(15, 0)},    {"15:", QTime(15, 0)},    {"0000", QTime(0, 0)},
        {"2400", std::nullopt},  {"1560", std::nullopt},   {"99", std::nullopt},
        {"12345", std::nullopt}, {"", std::nullopt},       {":30", std::nullopt},
        {"1:2:3", std::nullopt}, {"ab", std::nullopt},     {"123:4", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::parseTypedTime(QString::fromLatin1(c.typed)), c.time) << c.typed;
}

TEST(TypedTime, ThePickerTakesTypedDigitsWithinItsBounds) {
    KeysWindow win;
    const struct {
        const char *keys;
        QTime expected;
    } cases[] = {
        {"1530", QTime(15, 30)},
        {"15:30", QTime(15, 30)},
        {"9", QTime(9, 0)},
        {"930", QTime(9, 30)},
        // After the bounds (08:00 to 18:00): refused, the time stays.
        {"2000", QTime(12, 0)},
        {"0730", QTime(12, 0)},
        // Five digits start over with the fifth.
        {"15309", QTime(9, 0)},
    };
    for (const auto &c : cases) {
        QCoro::Task<std::optional<QTime>> task =
            ui::showTimePicker(win.page, QTime(12, 0), {}, QTime(8, 0), QTime(18, 0));
        settle();
        auto *edit = win.window->findChild<QTimeEdit *>(QStringLiteral("time_picker_edit"));
        ASSERT_NE(edit, nullptr);
        // Opened, the field has the keyboard: typing needs no click first.
        EXPECT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->time(), c.expected) << c.keys;
        // Enter confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QCoro::waitFor(task), std::optional<QTime>(c.expected)) << c.keys;
        settle();
    }
}

TEST(TypedTime, ArrowsAndStepButtonsStillWorkAndStartTypingOver) {
    KeysWindow win;
    QCoro::Task<std::optional<QTime>> task =
        ui::showTimePicker(win.page, QTime(12, 0), {}, QTime(8, 0), QTime(18, 0));
    settle();
    auto *edit = win.window->findChild<QTimeEdit *>(QStringLiteral("time_picker_edit"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->time(), QTime(10, 0));
    // The up arrow started over: "30" is not read as 10:30 or 9:30.
    QTest::keyClicks(edit, QStringLiteral("16"));
    EXPECT_EQ(edit->time(), QTime(16, 0));
    QTest::mouseClick(win.window->findChild<QWidget *>(QStringLiteral("time_picker_down")),
                      Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(edit->time(), QTime(15, 0)) << "01:00 lies outside the bounds";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(task), std::nullopt);
}

TEST(QtItalian, TextFieldMenusAndTheFileChooserSpeakItalian) {
    ASSERT_TRUE(ui::loadQtItalian());
    QLineEdit field(QStringLiteral("testo"));
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text().section(u'\t', 0, 0);
    // Undo, redo, cut, copy, paste, delete, select all, with separators.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Ann&ulla"),
                                  QStringLiteral("&Rifai"),
                                  {},
                                  QStringLiteral("&Taglia"),
                                  QStringLiteral("&Copia"),
                                  QStringLiteral("&Incolla"),
                                  QStringLiteral("Elimina"),
                                  {},
                                  QStringLiteral("Seleziona tutto")}));

    QFileDialog chooser(nullptr, QStringLiteral("Scegli un file"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setNameFilter(QStringLiteral("File (*.pdf *.PDF)"));
    chooser.resize(720, 480);
    chooser.show();
    settle();
    auto *lookIn = chooser.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    test::salvaPng(&chooser, QStringLiteral("scelta_file_italiano"));
}

namespace {

// Counts the timer events of the objects under `root` (a focus return's own
// timer among them).
class TicksUnder : public QObject {
public:
    explicit TicksUnder(QObject *root)
        : m_root(root) {
        qApp->installEventFilter(this);
    }
    ~TicksUnder() override { qApp->removeEventFilter(this); }

    int ticks = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Timer)
            for (QObject *up = watched; up; up = up->parent())
                if (up == m_root) {
                    ++ticks;
                    break;
                }
        return false;
    }

private:
    QPointer<QObject> m_root;
};

} // namespace

// A focus return that finds the keys elsewhere (no window of the program
// active, another of its windows, a sheet) waits without a timer: not one
// tick after its first second; once the keys come back it does its work.
TEST(FocusReturn, WaitsForTheKeysWithoutTicking) {
    struct Case {
        const char *name;
        // Takes the keys from the page; gives a way to give them back.
        std::function<std::function<void()>(KeysWindow &)> away;
    };
    const Case cases[] = {
        {"no window active",
         [](KeysWindow &win) -> std::function<void()> {
             QApplication::setActiveWindow(nullptr);
             return [&win] { QApplication::setActiveWindow(win.window.get()); };
         }},
        {"another window",
         [](KeysWindow &win) -> std::function<void()> {
             auto other = std::make_shared<QLineEdit>();
             other->show();
             QApplication::setActiveWindow(other.get());
             other->setFocus();
             return [&win, other] {
                 other->hide();
                 QApplication::setActiveWindow(win.window.get());
             };
         }},
        {"a sheet",
         [](KeysWindow &win) -> std::function<void()> {
             auto *content = new QWidget;
             auto *field = new QLineEdit(content);
             static_cast<void>(ui::showBottomSheet(win.page, content));
             settle();
             EXPECT_EQ(QApplication::focusWidget(), field);
             QPointer<QLineEdit> guard(field);
             return [guard] {
                 if (guard)
                     ui::closeOverlay(guard);
             };
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeysWindow win;
        auto *first = new QLineEdit(win.page);
        first->show();
        first->setFocus();
        settle();
        // The control the keys go back to is built again a while later.
        ui::bringFocusBack(win.page, QStringLiteral("back"));
        const std::function<void()> back = c.away(win);
        TicksUnder ticks(win.page);
        QTest::qWait(1000);
        ticks.ticks = 0;
        QTest::qWait(600);
        EXPECT_EQ(ticks.ticks, 0);
        auto *again = new QPushButton(QStringLiteral("Indietro"), win.page);
        again->setObjectName(QStringLiteral("back"));
        again->move(0, 100);
        again->show();
        back();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == again; }, 5000))
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName())
                                            : "no focus");
    }
}

// Only the program's own file chooser closing gives a sheet's window the
// keys back: a tooltip of the window hiding asks for no activation when the
// user went to another program, and takes nothing from the field being
// typed in when the window has the keys.
TEST(OverlayKeys, ATooltipHidingTakesNoKeys) {
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "window active" : "another program active");
        KeysWindow win;
        // Unnamed, as a field found again only by its place would be.
        auto *content = new QWidget;
        auto *field = new QLineEdit(content);
        QCoro::Task<QVariant> sheet = ui::showBottomSheet(win.page, content);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("ab"));
        auto *tip = new QLabel(QStringLiteral("Suggerimento"), win.window.get(), Qt::ToolTip);
        tip->show();
        settle();
        // Another program has the keys: a window that asks for them gets them.
        std::unique_ptr<QWidget> elsewhere;
        if (!active) {
            elsewhere = std::make_unique<QWidget>();
            elsewhere->show();
            settle();
            QApplication::setActiveWindow(nullptr);
        }
        int moves = 0;
        QObject::connect(qApp, &QApplication::focusChanged, tip, [&moves] { ++moves; });
        tip->hide();
        QTest::qWait(700);
        EXPECT_EQ(moves, 0);
        if (active) {
            EXPECT_EQ(QApplication::focusWidget(), field);
            QTest::keyClicks(field, QStringLiteral("c"));
            EXPECT_EQ(field->text(), QStringLiteral("abc"));
        } else {
            EXPECT_EQ(QApplication::activeWindow(), nullptr);
        }
        delete tip;
        ui::closeOverlay(field);
        settle();
    }
}

// The window given the keys again gives the focus back to a long list's row
// where the wheel left the view: the view stays, the row keeps the keys.
TEST(LongListKeys, ActivationScrollsNoList) {
    for (const bool whileAway : {false, true}) {
        SCOPED_TRACE(whileAway ? "scrolled while away" : "scrolled before leaving");
        KeysWindow win;
        ui::KeyedListModel<int> model;
        QStringList keys;
        QList<int> values;
        for (int i = 0; i < 500; ++i) {
            keys << QStringLiteral("r%1").arg(i);
            values << i;
        }
        model.update(keys, values, {});
        auto *list = new ui::LongListView(win.page);
        list->setGeometry(0, 0, 400, 400);
        list->setEstimatedRowHeight(50);
        list->setRowFactory([](const QModelIndex &i, QWidget *parent) {
            auto *row = new QPushButton(QStringLiteral("riga %1").arg(i.row()), parent);
            row->setFixedHeight(50);
            return row;
        });
        list->setModel(&model);
        list->show();
        settle();
        list->setCurrentRow(3, true);
        settle();
        QWidget *row = QApplication::focusWidget();
        ASSERT_TRUE(row && list->viewport()->isAncestorOf(row));
        QScrollBar *bar = list->verticalScrollBar();
        if (!whileAway) {
            bar->setValue(bar->maximum() / 2);
            settle();
        }
        QApplication::setActiveWindow(nullptr);
        settle();
        if (whileAway) {
            bar->setValue(bar->maximum() / 2);
            settle();
        }
        const int where = bar->value();
        ASSERT_FALSE(list->rowInView(3));
        QApplication::setActiveWindow(win.window.get());
        settle();
        EXPECT_EQ(bar->value(), where);
        EXPECT_EQ(QApplication::focusWidget(), row);
        EXPECT_EQ(list->currentRow(), 3);
    }
}
