/*
 * Exercises the theme's buttons, drop-down, choice chips, tab bar, autocomplete list, named
 * animations and picker colours, mostly through simulated input. Small builders make a complete
 * settings object, and a test then changes the fields it is about. Callbacks append to local lists
 * or counters, so a repeated report can be told from a missing one, while the controllers show
 * whether the value itself moved. Delays run on a ScopedClock that is advanced by hand, and
 * settle() lets queued work such as deferred reports take place before the next check.
 */
#include "platform/core/clock.h"
#include "platform/core/delay.h"
#include "platform/ui/tab_controller.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/autocomplete_options_list.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tessel_flow/widgets/widget_animations.h"
#include "tests/app/theme_widgets/widgets_test_util.h"
#include "tests/support/console_capture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// The override replaces the colour alone, so the label keeps the size of titleSmall.
// LabelLookAndLayouts depends on that size being 16 when it checks how far a label shrinks.
FFButtonOptions buttonOptions() {
    FFButtonOptions o;
    o.height = 40;
    o.color = QColor::fromRgba(0xFF1A9DD9);
    o.textStyle = LightModeTheme().titleSmall().override({.color = QColor(Qt::white)});
    o.padding = QMargins(16, 0, 16, 0);
    o.borderRadius = CornerRadii::all(8);
    return o;
}

} // namespace

TEST(FFButtonWidget, PressesWhileTheActionRunsAreDropped) {
    core::ScopedClock clock;
    TestWindow win;
    int started = 0;
    int finished = 0;
    auto *button = new FFButtonWidget(
        QStringLiteral("Invia richiesta"),
        [&]() -> QCoro::Task<void> {
            ++started;
            co_await core::delay(1000ms);
            ++finished;
        },
        buttonOptions(), {}, win.get());
    button->show();
    // Taken while the button is idle, to be compared with the size hint once the spinner has
    // replaced the label.
    const QSize before = button->size();
    // The click runs the action up to its delay before it returns, so the button is already busy
    // on the next line without settle().
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isBusy());
    QTest::mouseClick(button, Qt::LeftButton);
    // Space activates a button just as a click does, so the guard has to hold for the keyboard
    // too.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(started, 1);
    // The spinner sits in a box as wide as the label: the button keeps its width.
    EXPECT_EQ(button->sizeHint(), before);

    clock.advance(1000ms);
    settle();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(button->isBusy());
    // Once the first run has ended the button must accept presses again, so started goes from 1 to
    // 2.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(started, 2);
    // Lets the second run end while finished still exists, since the action counts through a
    // reference to it.
    clock.advance(1000ms);
}

TEST(FFButtonWidget, AFailingActionClearsBusy) {
    TestWindow win;
    auto *button = new FFButtonWidget(
        QStringLiteral("Salva"),
        []() -> QCoro::Task<void> {
            throw std::runtime_error("rete assente");
            // Not reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of being stored in the returned task, and the test
            // would cover a different path.
            co_return;
        },
        buttonOptions(), {}, win.get());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // Busy has to be cleared on the failure path as well, or the button would drop presses from
    // then on.
    EXPECT_FALSE(button->isBusy());
}

TEST(FFButtonWidget, ClosedDuringItsActionDoesNotTouchItself) {
    core::ScopedClock clock;
    TestWindow win;
    bool after = false;
    QPointer<FFButtonWidget> button = new FFButtonWidget(
        QStringLiteral("Salva"),
        [&]() -> QCoro::Task<void> {
            co_await core::delay(500ms);
            after = true;
        },
        buttonOptions(), {}, win.get());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    // Deleted while the action still has 500 ms to wait. When the clock resumes it, the action
    // must run to its end, and whatever the widget does after its action has to notice that the
    // button is gone.
    delete button.data();
    clock.advance(500ms);
    settle();
    EXPECT_TRUE(after);
}

// Marks when the frame of a button's action is freed.
struct AzioneBottoneLiberata {
    // Points at a flag in the test, which must outlive the coroutine frame. The destructor runs
    // whether the frame ends normally or is destroyed while suspended; an assignment at the end of
    // the action would miss the second case.
    bool *freed;
    ~AzioneBottoneLiberata() { *freed = true; }
};

TEST(FFButtonWidget, AnActionWhoseClockEndsUnwindsWithoutAFailure) {
    using MakeButton = std::function<QAbstractButton *(AsyncAction, QWidget *)>;
    // Both button classes take an action and a parent, so one factory signature lets the same
    // checks run on either.
    const std::vector<std::pair<const char *, MakeButton>> buttons = {
        {"label",
         [](AsyncAction action, QWidget *parent) -> QAbstractButton * {
             return new FFButtonWidget(QStringLiteral("Invia"), std::move(action), buttonOptions(),
                                       {}, parent);
         }},
        {"icon",
         [](AsyncAction action, QWidget *parent) -> QAbstractButton * {
             TesselFlowIconButton::Settings settings;
             settings.icon = FFIcon{QStringLiteral("send"), 20, QColor(Qt::black)};
             return new TesselFlowIconButton(settings, std::move(action), parent);
         }},
    };
    for (const auto &[name, make] : buttons) {
        SCOPED_TRACE(name);
        TestWindow win;
        ConsoleCapture console;
        // Both flags are declared outside the inner block because they are read after the clock
        // has gone, and freed may be written as late as that.
        bool freed = false;
        bool ranOn = false;
        {
            // The clock ends with this block, 500 ms into a wait of 1 s. The delay can no longer
            // finish in the normal way, so the suspended action has to be unwound.
            core::ScopedClock clock;
            QAbstractButton *button = make(
                [&]() -> QCoro::Task<void> {
                    AzioneBottoneLiberata mark{&freed};
                    co_await core::delay(1s);
                    ranOn = true;
                },
                win.get());
            button->show();
            QTest::mouseClick(button, Qt::LeftButton);
            clock.advance(500ms);
            // The frame is still suspended here, so it is the end of the clock, and not the 500 ms
            // that passed, that later sets the flag.
            EXPECT_FALSE(freed);
        }
        settle();
        EXPECT_TRUE(freed);
        EXPECT_FALSE(ranOn);
        // An action cut short by the end of its clock has not failed, so it must not be logged as
        // a failure.
        EXPECT_FALSE(console.contains(QStringLiteral("failed")))
            << console.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(FFButtonWidget, LabelLookAndLayouts) {
    TestWindow win;
    // Without an action: no reaction.
    auto *disabled =
        new FFButtonWidget(QStringLiteral("Chiudi"), {}, buttonOptions(), {}, win.get());
    EXPECT_FALSE(disabled->isEnabled());
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_FALSE(disabled->isBusy());

    // A style without colour gives a white label (and spinner).
    FFButtonOptions noColour = buttonOptions();
    // buttonOptions() sets white itself, so the colour has to be removed for the fallback to be
    // what is tested.
    noColour.textStyle.color.reset();
    FFButtonWidget white(QStringLiteral("Ok"), {}, noColour);
    EXPECT_EQ(white.foregroundColor(), QColor(Qt::white));

    // A long label shrinks down to 12 and then ends with an ellipsis.
    FFButtonOptions fixed = buttonOptions();
    // With 16 of padding on each side, a width of 120 leaves about 88 for the label, too little
    // for the long text even at the smallest size.
    fixed.width = 120;
    FFButtonWidget longer(QStringLiteral("Una etichetta davvero molto lunga per il bottone"), {},
                          fixed);
    // These buttons are neither shown nor placed in a layout, so they must be given their size by
    // hand before the fit of the label is checked.
    longer.resize(longer.sizeHint());
    EXPECT_EQ(longer.width(), 120);
    EXPECT_EQ(longer.labelPixelSize(), 12);
    EXPECT_TRUE(longer.shownLabel().endsWith(QChar(0x2026)));
    FFButtonWidget shortLabel(QStringLiteral("Ok"), {}, fixed);
    shortLabel.resize(shortLabel.sizeHint());
    // At the same width a short text keeps the full 16: the size goes down when the text needs it,
    // not because the width is fixed.
    EXPECT_EQ(shortLabel.labelPixelSize(), 16);
    EXPECT_EQ(shortLabel.shownLabel(), QStringLiteral("Ok"));

    // Size 0: no label, the icon alone.
    FFButtonOptions iconOnly = buttonOptions();
    iconOnly.textStyle.fontSize = 0;
    iconOnly.borderSide = BorderSide{QColor(Qt::black), 1};
    // A label is passed all the same, so it is the font size of 0 that hides it and not an empty
    // string.
    FFButtonWidget icon(QStringLiteral("Nascosta"), {}, iconOnly,
                        FFIcon{QStringLiteral("add"), 24, std::nullopt});
    EXPECT_FALSE(icon.hasLabel());
    EXPECT_TRUE(icon.shownLabel().isEmpty());
}

namespace {

// Gives a button an action, and so makes it enabled, for comparison with one that has none.
QCoro::Task<void> buttonDoesNothing() {
    co_return;
}

} // namespace

// A disabled button, or one without an action, is drawn exactly as an
// enabled one (fill, outline, label or icon) and only ignores presses.
TEST(FFButtonWidget, DisabledKeepsItsLookAndIgnoresPresses) {
    TestWindow win;
    QWidget row(win.get());
    auto *layout = new QHBoxLayout(&row);
    int presses = 0;
    // Shared by four buttons, two of them disabled, so presses is the total over the four. A
    // single counter at 0 therefore clears both disabled buttons at once.
    const AsyncAction count = [&presses]() -> QCoro::Task<void> {
        ++presses;
        co_return;
    };
    FFButtonOptions o = buttonOptions();
    o.width = 140;
    auto *enabled = new FFButtonWidget(QStringLiteral("Iscriviti"), count, o, {}, &row);
    auto *disabled = new FFButtonWidget(QStringLiteral("Iscriviti"), count, o, {}, &row);
    disabled->setEnabled(false);
    FFButtonOptions outlined = buttonOptions();
    outlined.width = 140;
    outlined.color = QColor(Qt::white);
    outlined.textStyle.color = QColor::fromRgba(0xFF1A9DD9);
    outlined.borderSide = BorderSide{QColor::fromRgba(0xFF1A9DD9), 1};
    auto *noAction = new FFButtonWidget(QStringLiteral("Data  Fine"), {}, outlined, {}, &row);
    auto *withAction =
        new FFButtonWidget(QStringLiteral("Data  Fine"), buttonDoesNothing, outlined, {}, &row);
    TesselFlowIconButton::Settings send{FFIcon{QStringLiteral("send"), 22, QColor(Qt::black)}, 8.0,
                                        44.0, QColor::fromRgba(0xFFFFD54F)};
    auto *sendOn = new TesselFlowIconButton(send, count, &row);
    auto *sendOff = new TesselFlowIconButton(send, count, &row);
    sendOff->setEnabled(false);
    // The element type is spelled out because the pointers belong to two classes, from which a
    // braced list could not deduce a common type.
    for (QWidget *w :
         std::initializer_list<QWidget *>{enabled, disabled, withAction, noAction, sendOn, sendOff})
        layout->addWidget(w);
    row.resize(row.sizeHint());
    row.show();
    settle();
    save(&row, QStringLiteral("bottoni_abilitati_e_no"));

    const struct {
        const char *name;
        QWidget *on;
        QWidget *off;
    } pairs[] = {{"filled", enabled, disabled},
                 {"outlined", withAction, noAction},
                 {"icon", sendOn, sendOff}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.name);
        // grab() paints a widget by itself, so its place in the row does not matter. Comparing
        // images also compares their size, so both buttons of a pair must be built with the same
        // label and options.
        EXPECT_EQ(pair.on->grab().toImage(), pair.off->grab().toImage());
    }
    // Hovered and focused it still looks the same.
    disabled->setFocus();
    QTest::mouseMove(disabled);
    settle();
    // The enabled button has been neither focused nor hovered, so it still serves as the
    // reference.
    EXPECT_EQ(enabled->grab().toImage(), disabled->grab().toImage());

    QTest::mouseClick(disabled, Qt::LeftButton);
    QTest::mouseClick(sendOff, Qt::LeftButton);
    QTest::keyClick(disabled, Qt::Key_Space);
    settle();
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(disabled->isBusy());
    // The same action does count on an enabled button, which shows that the 0 above comes from the
    // disabled state and not from an action that is not connected.
    QTest::mouseClick(enabled, Qt::LeftButton);
    settle();
    EXPECT_EQ(presses, 1);
}

TEST(TesselFlowIconButton, GuardsItsActionAndTakesTheIconColour) {
    core::ScopedClock clock;
    TestWindow win;
    int presses = 0;
    auto *button = new TesselFlowIconButton(
        {FFIcon{QStringLiteral("refresh"), 24, QColor::fromRgba(0xFF1A9DD9)}, 8.0, 40.0,
         QColor(Qt::white), QColor(Qt::black), 1.0},
        [&]() -> QCoro::Task<void> {
            ++presses;
            co_await core::delay(200ms);
        },
        win.get());
    button->show();
    // The third setting, 40.0, is the side of the square button.
    EXPECT_EQ(button->size(), QSize(40, 40));
    EXPECT_EQ(button->iconColor().rgba(), 0xFF1A9DD9u);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // Advancing the clock is enough to end the action and free the button; the next press is
    // accepted without settle().
    clock.advance(200ms);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    clock.advance(200ms);

    // The settings are replaced as a whole, so fields left out here take their defaults. Both the
    // colour and the name have to follow the new icon.
    button->setSettings({FFIcon{QStringLiteral("close"), 20, QColor(Qt::red)}});
    EXPECT_EQ(button->iconColor(), QColor(Qt::red));
    EXPECT_EQ(button->iconName(), QStringLiteral("close"));
}

namespace {

// The height of 44 also enters the small-window test, where 400 - 44 - 12 places the box 12 above
// the bottom edge. Change both together.
DropDownStyle dropStyle() {
    DropDownStyle s;
    s.hintText = QStringLiteral("Seleziona...");
    s.width = 220;
    s.height = 44;
    s.textStyle = LightModeTheme().bodyMedium();
    s.borderRadius = 8;
    return s;
}

// Null means that the window holds no menu; the tests use this to check both that it opened and
// that it has gone.
QWidget *menuOf(QWidget *window) {
    return window->findChild<QWidget *>(QStringLiteral("dropdown_menu"));
}

// Entries are found by option index, not by label. ASSERT_NE returns from this helper alone, so
// after a missing entry the calling test carries on with its own checks.
void clickOption(QWidget *window, int index) {
    auto *entry = window->findChild<QWidget *>(QStringLiteral("dropdown_option_%1").arg(index));
    ASSERT_NE(entry, nullptr) << index;
    QTest::mouseClick(entry, Qt::LeftButton);
}

} // namespace

TEST(TesselFlowDropDown, SingleChoiceByMouseAndKeyboard) {
    TestWindow win;
    FormFieldController<QString> controller(QStringLiteral("Altro"));
    QList<std::optional<QString>> told;
    auto *drop = TesselFlowDropDown<QString>::single(
        &controller,
        {QStringLiteral("ferie"), QStringLiteral("permesso"), QStringLiteral("malattia")},
        QStringList{QStringLiteral("Ferie"), QStringLiteral("Permesso")},
        [&](const std::optional<QString> &v) { told << v; }, dropStyle(), win.get());
    drop->show();
    // A value that is not an option shows the hint and stays.
    EXPECT_TRUE(drop->isShowingHint());
    EXPECT_EQ(drop->shownText(), QStringLiteral("Seleziona..."));

    QTest::mouseClick(drop, Qt::LeftButton);
    ASSERT_NE(menuOf(win.get()), nullptr);
    // Labels shorter than the options: the rest show their own text.
    EXPECT_EQ(drop->optionLabel(2), QStringLiteral("malattia"));
    clickOption(win.get(), 1);
    settle();
    // The controller and the callback receive the option's value, permesso, while the closed box
    // shows its label, Permesso.
    EXPECT_EQ(controller.value(), QStringLiteral("permesso"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringLiteral("permesso"));
    EXPECT_FALSE(drop->isMenuOpen());
    EXPECT_EQ(drop->shownText(), QStringLiteral("Permesso"));

    // Choosing the chosen option again tells nothing.
    QTest::mouseClick(drop, Qt::LeftButton);
    clickOption(win.get(), 1);
    settle();
    EXPECT_EQ(told.size(), 1);

    // Keyboard: open, move down twice, Enter.
    QTest::keyClick(drop, Qt::Key_Space);
    QWidget *menu = menuOf(win.get());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    // Enter takes the last of the three options, index 2. It differs from the one chosen before,
    // so this time the callback is told and the count goes to 2.
    QTest::keyClick(menu, Qt::Key_Return);
    settle();
    EXPECT_EQ(controller.value(), QStringLiteral("malattia"));
    EXPECT_EQ(told.size(), 2);

    // Escape closes without a choice.
    QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(menuOf(win.get()), Qt::Key_Escape);
    settle();
    EXPECT_EQ(menuOf(win.get()), nullptr);
}

TEST(TesselFlowDropDown, MultipleChoiceTogglesInPlaceAndJoinsInOptionOrder) {
    TestWindow win;
    FormListFieldController<int> controller;
    QList<std::optional<QList<int>>> told;
    auto *drop = TesselFlowDropDown<int>::multi(
        &controller, {1, 2, 3},
        QStringList{QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")},
        [&](const std::optional<QList<int>> &v) { told << v; }, dropStyle(), win.get());
    drop->show();
    EXPECT_TRUE(drop->isShowingHint());
    QTest::mouseClick(drop, Qt::LeftButton);
    EXPECT_FALSE(drop->isTicked(0));
    clickOption(win.get(), 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QList<int>{3});
    // The menu stays open while choosing several.
    EXPECT_TRUE(drop->isMenuOpen());
    clickOption(win.get(), 0);
    // The value keeps the order of the clicks, {3, 1}, while the text follows the order of the
    // options, "Uno, Tre".
    EXPECT_EQ(controller.value(), (QList<int>{3, 1}));
    EXPECT_EQ(drop->shownText(), QStringLiteral("Uno, Tre"));
    EXPECT_TRUE(drop->isTicked(0));
    // Clicking a chosen option takes it out again, from {3, 1} to {1}, and a removal is reported
    // like an addition, which makes three reports.
    clickOption(win.get(), 2);
    EXPECT_EQ(controller.value(), QList<int>{1});
    EXPECT_EQ(told.size(), 3);

    // Values that are not options tick nothing; a first element that is not
    // an option shows the hint; removing takes only the first equal element.
    controller.setValue(QList<int>{9, 2, 2});
    EXPECT_TRUE(drop->isShowingHint());
    EXPECT_FALSE(drop->isTicked(0));
    clickOption(win.get(), 1);
    EXPECT_EQ(controller.value(), (QList<int>{9, 2}));
}

TEST(TesselFlowDropDown, DisabledDoesNotOpen) {
    TestWindow win;
    FormFieldController<QString> controller;
    DropDownStyle s = dropStyle();
    // There is an option to show, so it is this flag that keeps the menu shut, for the mouse and
    // for the keyboard alike.
    s.disabled = true;
    auto *drop = TesselFlowDropDown<QString>::single(
        &controller, {QStringLiteral("a")}, std::nullopt, [](const std::optional<QString> &) {}, s,
        win.get());
    drop->show();
    QTest::mouseClick(drop, Qt::LeftButton);
    QTest::keyClick(drop, Qt::Key_Space);
    EXPECT_FALSE(drop->isMenuOpen());
}

TEST(TesselFlowDropDown, MenuPlacementInItsWindow) {
    const QSize window(360, 400);
    // The box and the expected menu are given in window coordinates as x, y, width and height;
    // above tells which side of the box the menu is on.
    struct Case {
        const char *name;
        QRect box;
        int entries;
        int menuWidth;
        QRect expected;
        bool above;
    };
    // Entries are 48 high, and 8 stay free at the top and bottom of the window. In the second case
    // the box ends at 144, so 400 - 8 - 144 leaves 248: too little for 20 entries (960) but enough
    // for five. In the third the box ends at 374 with 18 left below, so the menu takes the 322
    // between 8 and 330. Sideways there is no margin: 360 - 300 gives a width of 60.
    const Case cases[] = {
        {"fits below", {16, 40, 200, 44}, 3, 200, {16, 84, 200, 144}, false},
        {"scrolls below when a few entries fit",
         {16, 100, 200, 44},
         20,
         200,
         {16, 144, 200, 248},
         false},
        {"opens upward near the bottom", {16, 330, 200, 44}, 20, 200, {16, 8, 200, 322}, true},
        {"a short list that fits stays below",
         {16, 230, 200, 44},
         2,
         200,
         {16, 274, 200, 96},
         false},
        {"below with less room than a few but more than above",
         {16, 10, 200, 44},
         20,
         200,
         {16, 54, 200, 338},
         false},
        {"never wider than the window allows", {300, 40, 50, 44}, 1, 200, {300, 84, 60, 48}, false},
        {"no options", {16, 40, 200, 44}, 0, 200, {16, 84, 200, 0}, false},
    };
    for (const Case &c : cases) {
        const DropDownMenuPlacement p = placeDropDownMenu(c.box, window, c.entries, c.menuWidth);
        EXPECT_EQ(p.rect, c.expected) << c.name;
        EXPECT_EQ(p.above, c.above) << c.name;
    }
    // A window with hardly any room anywhere still shows one whole entry below.
    const DropDownMenuPlacement tiny = placeDropDownMenu({0, 10, 100, 44}, {200, 70}, 5, 100);
    EXPECT_EQ(tiny.rect, QRect(0, 54, 100, 48));
    EXPECT_FALSE(tiny.above);
}

TEST(TesselFlowDropDown, TwentyOptionsScrollAndOpenUpwardInASmallWindow) {
    struct Case {
        const char *name;
        int boxY;
        bool above;
    };
    // Near the top the box ends at 56, with 392 - 56 = 336 free below; near the bottom it starts
    // at 344, with 344 - 8 = 336 free above. Either way seven entries of 48 fit, so the other 13
    // have to be scrolled to.
    const Case cases[] = {{"near_top", 12, false}, {"near_bottom", 400 - 44 - 12, true}};
    for (const Case &c : cases) {
        TestWindow win({360, 400});
        QPalette pal = win.get()->palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF3F0E8));
        win.get()->setPalette(pal);
        FormFieldController<QString> controller;
        QStringList options;
        for (int i = 1; i <= 20; ++i)
            options << QStringLiteral("Reparto %1").arg(i);
        auto *drop = TesselFlowDropDown<QString>::single(
            &controller, options, std::nullopt, [](const std::optional<QString> &) {}, dropStyle(),
            win.get());
        drop->move(16, c.boxY);
        drop->show();
        QTest::mouseClick(drop, Qt::LeftButton);
        settle();
        QWidget *panel = win.get()->findChild<QWidget *>(QStringLiteral("dropdown_panel"));
        ASSERT_NE(panel, nullptr) << c.name;
        // Mapped to window coordinates so that it can be compared with the window's rectangle and
        // the box, however deep the panel is nested.
        const QRect inWindow(panel->mapTo(win.get(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(win.get()->rect().contains(inWindow)) << c.name;
        // bottom() is the last pixel row inside the rectangle, so the strict comparison still
        // allows a panel that touches the box: 343 against 344.
        EXPECT_EQ(inWindow.bottom() < drop->y(), c.above) << c.name;
        EXPECT_GE(inWindow.height(), 5 * 48) << c.name;
        for (int i = 0; i < 20; ++i) {
            auto *entry =
                win.get()->findChild<QWidget *>(QStringLiteral("dropdown_option_%1").arg(i));
            ASSERT_NE(entry, nullptr);
            // Too many entries must make the menu scroll and not squeeze the entries below their
            // full height.
            EXPECT_EQ(entry->height(), 48) << c.name << " entry " << i;
        }
        save(win.get(), QStringLiteral("drop_down_twenty_") + QLatin1String(c.name));

        // Keyboard moves bring the entry they reach into view.
        auto *scroll = win.get()->findChild<QScrollArea *>(QStringLiteral("dropdown_scroll"));
        ASSERT_NE(scroll, nullptr);
        // True when the whole entry lies inside the viewport; an entry cut off at an edge counts
        // as not shown.
        const auto shown = [scroll](int index) {
            auto *entry = scroll->widget()->findChild<QWidget *>(
                QStringLiteral("dropdown_option_%1").arg(index));
            const QRect r(entry->mapTo(scroll->viewport(), QPoint(0, 0)), entry->size());
            return scroll->viewport()->rect().contains(r);
        };
        EXPECT_FALSE(shown(17)) << c.name;
        QWidget *menu = menuOf(win.get());
        // Nothing is highlighted at first, so the first press reaches index 0 and the eighteenth
        // index 17. The 17 presses of Up further down lead back to 0.
        for (int i = 0; i < 18; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_TRUE(shown(17)) << c.name;
        EXPECT_FALSE(shown(0)) << c.name;
        save(win.get(), QStringLiteral("drop_down_twenty_") + QLatin1String(c.name) +
                            QStringLiteral("_keyboard"));
        for (int i = 0; i < 17; ++i)
            QTest::keyClick(menu, Qt::Key_Up);
        EXPECT_TRUE(shown(0)) << c.name;
        QTest::keyClick(menu, Qt::Key_Return);
        // Indices start at 0 and the option texts at 1, so index 0 is "Reparto 1".
        EXPECT_EQ(controller.value(), QStringLiteral("Reparto 1")) << c.name;
    }
}

namespace {

// The settings hold controller and told as bare pointers, so both must outlive the chips. The
// initialized flag is left alone here, which means that a value already in the controller gets
// reported after the first showing.
TesselFlowChoiceChips::Settings chipSettings(FormFieldController<QStringList> *controller,
                                             QList<QStringList> *told) {
    TesselFlowChoiceChips::Settings s;
    for (const char *label : {"Primo", "Secondo", "Contorno", "Dolce"})
        s.options << ChipData{QString::fromLatin1(label), {}};
    s.onChanged = [told](const QStringList &v) { told->append(v); };
    s.controller = controller;
    s.selectedChipStyle.backgroundColor = QColor::fromRgba(0xFF1A9DD9);
    s.selectedChipStyle.textStyle =
        LightModeTheme().bodyMedium().override({.color = QColor(Qt::white)});
    s.unselectedChipStyle.backgroundColor = QColor::fromRgba(0xFFEEEFEE);
    s.unselectedChipStyle.textStyle = LightModeTheme().bodyMedium();
    return s;
}

} // namespace

TEST(TesselFlowChoiceChips, OneChoiceThatCannotBeCleared) {
    TestWindow win;
    FormFieldController<QStringList> controller;
    QList<QStringList> told;
    auto *chips = new TesselFlowChoiceChips(chipSettings(&controller, &told), win.get());
    chips->resize(400, 80);
    chips->show();
    settle();
    // With an empty controller there is no first report, in contrast to a preset choice.
    EXPECT_TRUE(told.isEmpty());
    for (int i = 0; i < chips->chipCount(); ++i)
        EXPECT_FALSE(chips->isChosen(i));

    QTest::mouseClick(chips->chip(1), Qt::LeftButton);
    EXPECT_EQ(controller.value(), QStringList{QStringLiteral("Secondo")});
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.last(), QStringList{QStringLiteral("Secondo")});
    // Touching the chosen chip reports the unchanged choice.
    QTest::mouseClick(chips->chip(1), Qt::LeftButton);
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(told.last(), QStringList{QStringLiteral("Secondo")});
    EXPECT_TRUE(chips->isChosen(1));

    // Two labels set by the page: both highlighted; a third touch leaves it alone.
    controller.setValue(QStringList{QStringLiteral("Primo"), QStringLiteral("Dolce")});
    EXPECT_TRUE(chips->isChosen(0));
    EXPECT_TRUE(chips->isChosen(3));
    // A touch replaces the whole list and does not add to it, so both labels set from outside give
    // way to this one.
    QTest::mouseClick(chips->chip(2), Qt::LeftButton);
    EXPECT_EQ(controller.value(), QStringList{QStringLiteral("Contorno")});
}

TEST(TesselFlowChoiceChips, EachCornerTakesItsOwnRadius) {
    TestWindow win;
    FormFieldController<QStringList> controller(QStringList{QStringLiteral("Primo")});
    QList<QStringList> told;
    auto settings = chipSettings(&controller, &told);
    // Turns off the first report, which has no part in a test about drawing.
    settings.initialized = true;
    // The order is top left, top right, bottom left, bottom right, not clockwise. Here 0 keeps top
    // left and bottom right square and 16 rounds the other two, as the pixel checks below confirm.
    settings.selectedChipStyle.borderRadius = {0, 16, 16, 0};
    auto *chips = new TesselFlowChoiceChips(settings, win.get());
    chips->resize(400, 80);
    chips->show();
    settle();
    save(chips, QStringLiteral("chips_own_corners"));
    const QImage chip = chips->chip(0)->grab().toImage();
    const QColor fill = settings.selectedChipStyle.backgroundColor;
    // The last column is width - 1, so width - 2 lies one pixel in from the edge and mirrors the x
    // = 1 used on the left. The same goes for the height.
    const int right = chip.width() - 2, bottom = chip.height() - 2;
    // Square corners are filled to the edge; round ones leave the corner clear.
    EXPECT_EQ(chip.pixelColor(1, 1), fill);
    EXPECT_EQ(chip.pixelColor(right, bottom), fill);
    EXPECT_NE(chip.pixelColor(right, 1), fill);
    EXPECT_NE(chip.pixelColor(1, bottom), fill);
}

TEST(TesselFlowChoiceChips, APresetChoiceIsReportedOnceAfterTheFirstFrame) {
    TestWindow win;
    FormFieldController<QStringList> preset(QStringList{QStringLiteral("Dolce")});
    QList<QStringList> told;
    auto *chips = new TesselFlowChoiceChips(chipSettings(&preset, &told), win.get());
    // Building the chips must not call back yet; the report waits until they are shown and events
    // are processed.
    EXPECT_TRUE(told.isEmpty());
    chips->show();
    settle();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringList{QStringLiteral("Dolce")});
    // A report tied to each showing would come a second time here, so the count has to stay at 1.
    chips->hide();
    chips->show();
    settle();
    EXPECT_EQ(told.size(), 1);

    // Marked as initialised: nothing is reported.
    QList<QStringList> quiet;
    auto settings = chipSettings(&preset, &quiet);
    settings.initialized = true;
    settings.wrapped = false;
    auto *again = new TesselFlowChoiceChips(settings, win.get());
    again->show();
    settle();
    EXPECT_TRUE(quiet.isEmpty());

    // A value naming no option highlights nothing; a touch replaces it.
    FormFieldController<QStringList> stray(QStringList{QStringLiteral("Antipasto")});
    QList<QStringList> strayTold;
    auto *third = new TesselFlowChoiceChips(chipSettings(&stray, &strayTold), win.get());
    third->resize(400, 80);
    third->show();
    for (int i = 0; i < third->chipCount(); ++i)
        EXPECT_FALSE(third->isChosen(i));
    // The stray label goes with the touch: the new value is the touched chip alone, not both.
    QTest::mouseClick(third->chip(0), Qt::LeftButton);
    EXPECT_EQ(stray.value(), QStringList{QStringLiteral("Primo")});
}

namespace {

// onTap writes through taps, which must outlive the bar. The margin of 4 on each side matters to
// the tests as well, since it adds 8 to the height they expect.
TesselFlowButtonTabBar::Settings tabSettings(QList<int> *taps) {
    TesselFlowButtonTabBar::Settings s;
    s.tabs = {QStringLiteral("NUOVI"), QStringLiteral("IN APP."), QStringLiteral("APPRO."),
              QStringLiteral("NEGATI")};
    s.backgroundColor = QColor::fromRgba(0xFFFEBC2E);
    s.labelStyle = LightModeTheme().titleSmall().override({.fontWeight = 700});
    s.unselectedLabelStyle = LightModeTheme().titleSmall();
    s.unselectedLabelColor = QColor::fromRgba(0xFF666666);
    s.borderColor = QColor::fromRgba(0xFF000000);
    s.buttonMargin = QMargins(4, 4, 4, 4);
    s.onTap = [taps](int i) { taps->append(i); };
    return s;
}

} // namespace

TEST(TesselFlowButtonTabBar, BlendsFromTheTabLeftToTheTabChosen) {
    TestWindow win;
    ui::TabController controller(4, 1);
    QList<int> taps;
    auto *bar = new TesselFlowButtonTabBar(tabSettings(&taps), &controller, win.get());
    bar->resize(400, bar->sizeHint().height());
    bar->show();
    // 46 is the minimum height, and the button margins of 4 above and 4 below add the 8.
    EXPECT_EQ(bar->sizeHint().height(), 46 + 8);
    // Right after first show: the current tab fully chosen, no other.
    EXPECT_EQ(bar->blendOf(1), 1.0);
    EXPECT_EQ(bar->blendOf(0), 0.0);
    EXPECT_EQ(bar->fillOf(1).rgba(), 0xFFFEBC2Eu);
    EXPECT_EQ(bar->borderColorOf(0).rgba(), 0xFFFBE38Bu);
    EXPECT_EQ(bar->labelStyleOf(1).color->rgba(), 0xFF000000u);

    QTest::mouseClick(bar->tab(2), Qt::LeftButton);
    EXPECT_EQ(controller.index(), 2);
    EXPECT_EQ(taps, QList<int>{2});
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(bar->previousIndex(), 1);
    // Moves the blend by hand instead of waiting for it. At 100 it is half done, at 200 it has
    // ended, so the tab left and the tab chosen both stand at 0.5 here.
    bar->blendAnimation().setCurrentTime(100);
    EXPECT_NEAR(bar->blendOf(2), 0.5, 1e-9);
    EXPECT_NEAR(bar->blendOf(1), 0.5, 1e-9);
    EXPECT_EQ(bar->blendOf(0), 0.0);

    // Mid-animation another tab: the blend starts again from 0 on it.
    QTest::mouseClick(bar->tab(3), Qt::LeftButton);
    // The tab now left behind is 2, the target of the blend that was cut short. It counts as fully
    // chosen at once, 1.0 instead of the 0.5 it had reached, and tab 1 drops straight to 0.
    EXPECT_EQ(bar->previousIndex(), 2);
    EXPECT_EQ(bar->blendOf(3), 0.0);
    EXPECT_EQ(bar->blendOf(2), 1.0);
    EXPECT_EQ(bar->blendOf(1), 0.0);
    bar->blendAnimation().setCurrentTime(200);
    EXPECT_EQ(bar->blendOf(3), 1.0);

    // A swipe of the view (the controller moved by others) blends without a tap.
    controller.animateTo(0);
    EXPECT_EQ(bar->currentIndex(), 0);
    // The 2 and the 3 come from the clicks. The controller's move to 0 changes the current tab but
    // does not call onTap.
    EXPECT_EQ(taps, (QList<int>{2, 3}));

    // Another controller: followed from its own index.
    ui::TabController other(4, 3);
    bar->setController(&other);
    EXPECT_EQ(bar->currentIndex(), 3);
    // The first controller must have been let go: moving it leaves the bar at 3, the index of the
    // second.
    controller.animateTo(1);
    EXPECT_EQ(bar->currentIndex(), 3);

    // Rebuilt with fewer and then more tabs: buttons follow at the end.
    bar->setTabs({QStringLiteral("NUOVI"), QStringLiteral("NEGATI")});
    // An index without a tab gives nullptr, so the bar can be asked about a removed tab. The
    // button kept at index 1 has taken the new label.
    EXPECT_EQ(bar->tab(2), nullptr);
    EXPECT_EQ(bar->tab(1)->text(), QStringLiteral("NEGATI"));
    bar->setTabs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_NE(bar->tab(2), nullptr);
    // A button added later has to be connected like the first ones, so the click still reports its
    // index.
    QTest::mouseClick(bar->tab(2), Qt::LeftButton);
    EXPECT_EQ(taps.last(), 2);
}

TEST(TesselFlowButtonTabBar, NoTabsIsAnEmptyBoxOfTheMinimumHeight) {
    TestWindow win;
    QList<int> taps;
    auto settings = tabSettings(&taps);
    settings.tabs.clear();
    ui::TabController controller(0);
    // Declared after the controller, so it is destroyed before the controller it points to.
    TesselFlowButtonTabBar bar(settings, &controller);
    EXPECT_EQ(bar.sizeHint().height(), 46 + 8);
    EXPECT_EQ(bar.tab(0), nullptr);
}

TEST(AutocompleteOptionsList, HighlightsTheTypedTextAndPicksByKeyboardOrClick) {
    TestWindow win;
    auto *field = new QLineEdit(win.get());
    field->setGeometry(10, 10, 300, 30);
    field->show();
    QStringList picked;
    AutocompleteOptionsList::Settings s;
    s.options = {QStringLiteral("Mario Rossi"), QStringLiteral("Rosa Bianchi"),
                 QStringLiteral("Anna Verdi")};
    s.onSelected = [&](const QString &v) { picked << v; };
    s.textStyle = LightModeTheme().bodyMedium();
    s.textHighlightStyle =
        LightModeTheme().bodyMedium().override({.color = QColor(Qt::red), .fontWeight = 700});
    // The list is tied to the field: it takes its width of 300, the typed text and the arrow and
    // Enter keys from there, which is why the test sends its keys to the field and not to the
    // list.
    auto *list = new AutocompleteOptionsList(field, s, win.get());
    list->move(10, 40);
    list->show();
    EXPECT_EQ(list->width(), 300);
    // Empty typed text: nothing highlighted.
    EXPECT_FALSE(list->rowText(0)->text().contains(QStringLiteral("#ff0000")));

    QTest::keyClicks(field, QStringLiteral("ros"));
    // The match ignores case but the row keeps its own spelling: "ros" marks "Ros" in Rossi and in
    // Rosa. Anna Verdi does not match and still has its row, so the list does not filter the
    // options by itself.
    EXPECT_TRUE(list->rowText(0)->text().contains(QStringLiteral("color:#ff0000;\">Ros</span>")));
    EXPECT_TRUE(list->rowText(1)->text().contains(QStringLiteral("color:#ff0000;\">Ros</span>")));
    EXPECT_FALSE(list->rowText(2)->text().contains(QStringLiteral("#ff0000")));

    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    // Nothing is highlighted at first, so the first Down reaches row 0 and the second row 1.
    EXPECT_EQ(list->highlightedIndex(), 1);
    // What is drawn: the highlighted row white, the others FFF3F0E8 (a
    // corner of each row, inside its padding, clear of the text).
    settle();
    const QImage drawn = list->viewport()->grab().toImage();
    // The grabbed image is measured in device pixels, so the point has to be scaled: at a ratio of
    // 2 the inset of 4 is 8 pixels of the image.
    const auto fondoRiga = [&](int i) {
        const QPoint at = list->row(i)->geometry().topLeft() + QPoint(4, 4);
        return drawn.pixelColor(at * drawn.devicePixelRatio()).rgba();
    };
    EXPECT_EQ(fondoRiga(1), 0xFFFFFFFFu);
    EXPECT_EQ(fondoRiga(0), 0xFFF3F0E8u);
    EXPECT_EQ(fondoRiga(2), 0xFFF3F0E8u);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{QStringLiteral("Rosa Bianchi")});
    // A click picks the row under the mouse, although the keyboard highlight was last on row 1.
    QTest::mouseClick(list->row(2), Qt::LeftButton);
    EXPECT_EQ(picked.last(), QStringLiteral("Anna Verdi"));
    // Few options: only as tall as the rows.
    EXPECT_LT(list->height(), 200);
}

TEST(AutocompleteOptionsList, ManyOptionsScrollWithTheHighlightedRowCentred) {
    TestWindow win;
    auto *field = new QLineEdit(win.get());
    field->setGeometry(10, 10, 300, 30);
    AutocompleteOptionsList::Settings s;
    for (int i = 0; i < 20; ++i)
        s.options << QStringLiteral("Dipendente %1").arg(i);
    auto *list = new AutocompleteOptionsList(field, s, win.get());
    list->move(10, 40);
    list->show();
    settle();
    // The list grows with its rows up to 200; twenty rows need more than that, so the rest is
    // reached by scrolling.
    EXPECT_EQ(list->height(), 200);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(list->highlightedIndex(), 9);
    QWidget *row = list->row(9);
    // Rows are placed in the view's coordinates.
    const int centreInView = row->y() + row->height() / 2;
    // Row 9 of 20 lies near the middle of the list, where neither end of the scroll range keeps it
    // from being centred. The tolerance of 2 allows for whole-pixel rounding of the halves.
    EXPECT_NEAR(centreInView, list->viewport()->height() / 2, 2);
}

TEST(WidgetAnimations, StartedByNameOnTheUsersAction) {
    TestWindow win;
    PageAnimations animations;
    // An entry holds its trigger, a function that builds the effects, and a flag for applying the
    // start state before the trigger fires. The container has false and the button true, which is
    // the difference the two graphicsEffect() checks below look at.
    animations.animationsMap[QStringLiteral("containerOnActionTriggerAnimation")] =
        AnimationInfo{AnimationTrigger::onActionTrigger,
                      [] {
                          return std::vector<ui::Effect>{
                              ui::Effect::fade(0, 300, 0, 1, QEasingCurve::Linear),
                              ui::Effect::move(0, 300, {0, 40}, {0, 0}, QEasingCurve::Linear)};
                      },
                      false};
    animations.animationsMap[QStringLiteral("buttonOnActionTriggerAnimation")] = AnimationInfo{
        AnimationTrigger::onActionTrigger,
        [] {
            return std::vector<ui::Effect>{ui::Effect::scale(0, 200, {1, 1}, {1.2, 1.2})};
        },
        true};
    animations.setup(win.get());
    auto *box = new QLabel(QStringLiteral("Contenuto"), win.get());
    auto *button = new QLabel(QStringLiteral("Bottone"), win.get());
    // Ties a name from the map to a widget; after that the name alone is enough to start the
    // animation or to get its controller.
    animations.wrap(QStringLiteral("containerOnActionTriggerAnimation"), box);
    animations.wrap(QStringLiteral("buttonOnActionTriggerAnimation"), button);
    // Not triggered and no initial state: left unchanged; with it: wrapped, not running.
    EXPECT_EQ(box->graphicsEffect(), nullptr);
    ASSERT_NE(button->graphicsEffect(), nullptr);
    EXPECT_FALSE(
        animations.controller(QStringLiteral("buttonOnActionTriggerAnimation"))->isRunning());

    EXPECT_TRUE(animations.trigger(QStringLiteral("containerOnActionTriggerAnimation")));
    // An unknown name is answered with false, so a caller can tell that nothing was started.
    EXPECT_FALSE(animations.trigger(QStringLiteral("sconosciuta")));
    auto *controller = animations.controller(QStringLiteral("containerOnActionTriggerAnimation"));
    // The controller is itself the graphics effect on the box, and it was the trigger that put it
    // there, since the box had none before.
    EXPECT_EQ(box->graphicsEffect(), controller);
    EXPECT_TRUE(controller->isRunning());
    // Half way through 300 with linear curves: opacity is 0.5 on its way from 0 to 1, and the
    // offset is 20 on its way from 40 to 0.
    controller->seek(150);
    EXPECT_DOUBLE_EQ(controller->frame().opacity, 0.5);
    EXPECT_DOUBLE_EQ(controller->frame().offset.y(), 20);
    controller->seek(300);
    EXPECT_DOUBLE_EQ(controller->frame().opacity, 1);
    // Run again from the start on the next action.
    animations.trigger(QStringLiteral("containerOnActionTriggerAnimation"));
    // The second trigger rewinds the same controller from 300 to 0; without that the animation
    // would stay at its end state and show nothing.
    EXPECT_EQ(controller->elapsed(), 0);
}

TEST(PickerLooks, TakeTheThemeColours) {
    const LightModeTheme t;
    // The colours expected are those of the light theme, with nullptr given as the first argument.
    // The second argument supplies the header's text style.
    const ui::DatePickerLook date = wrapInMaterialDatePickerTheme(nullptr, t.headlineLarge());
    EXPECT_EQ(date.headerBackground, t.primary());
    EXPECT_EQ(date.headerForeground, t.info());
    EXPECT_EQ(date.bodyBackground, t.secondaryBackground());
    EXPECT_EQ(date.selectedDayBackground, t.primary());
    EXPECT_EQ(date.selectedDayForeground, t.info());
    // The tolerance absorbs the rounding of an alpha value: 0.04 held in eight bits is 10/255,
    // about 0.039.
    EXPECT_NEAR(date.disabledDayColor.alphaF(), 0.6, 0.01);
    EXPECT_NEAR(date.disabledColor.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(date.buttonHoverOverlay.alphaF(), 0.04, 0.01);
    EXPECT_NEAR(date.buttonPressOverlay.alphaF(), 0.12, 0.01);
    // The header font is taken from the style passed in, headlineLarge, whose size is 32.
    EXPECT_EQ(date.headerFont->pixelSize(), 32);

    // Here the second argument is a colour and not a text style; it comes back as the accent,
    // while the other colours are the theme's own.
    const ui::TimePickerLook time = wrapInMaterialTimePickerTheme(nullptr, t.primary());
    EXPECT_EQ(time.accent, t.primary());
    EXPECT_EQ(time.selectedText, t.info());
    EXPECT_EQ(time.periodBorder, t.primaryText());
}
