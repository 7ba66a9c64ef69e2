/*
 * Draws the theme and its controls into image files and checks a few facts that a picture alone
 * would not prove. The first test paints colour, text style and icon sheets straight onto images,
 * then fills one page with live widgets, drives it with keys, clicks and clock steps, and saves it
 * at chosen moments. The second checks fonts, scroll bars and picker colours on a page of its own.
 * Both handle a dialog in the same order: keep the pending task, settle, inspect or save, dismiss
 * the overlay, then wait for the task.
 */
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lottie_player.h"
#include "platform/ui/overlay.h"
#include "platform/ui/tab_controller.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/theme/theme_look.h"
#include "tessel_flow/widgets/autocomplete_options_list.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/theme_widgets/widgets_test_util.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Renders the theme and every control offscreen (light theme, Italian
// texts) for review; the files land in the build's test-output folder.
TEST(Render, ThemeAndControlsForReview) {
    // Declared before the window, so it is destroyed after the window and everything in it.
    core::ScopedClock clock(QDateTime(QDate(2026, 12, 14), QTime(14, 30), Qt::UTC));
    TestWindow win({420, 1050});
    const LightModeTheme t;

    // The palette and the text styles.
    {
        // The height allows 24 colour rows of 40 px (72 swatches, three to a row), a 20 px gap and
        // 13 text styles of 44 px: 1552 px in total. With more colours or styles than that, the
        // last ones fall off the sheet.
        QImage sheet(420, 48 * 20 + 13 * 44 + 20, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        int y = 0;
        const QStringList names = TesselFlowTheme::colourNames();
        for (int i = 0; i < names.size(); ++i) {
            // Index 4 gives column 1, row 1, so its cell starts at (140, 40). The swatch takes 20
            // px of the cell's height and the name starts right below it.
            const QRect cell((i % 3) * 140, (i / 3) * 40, 140, 40);
            p.fillRect(cell.adjusted(2, 2, -2, -18), t.colourNamed(names[i]));
            p.setPen(Qt::black);
            QFont f(QStringLiteral("Roboto"));
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(cell.adjusted(4, 22, 0, 0), names[i]);
            // Ends up as the bottom of the last row, where the text styles continue. After 24 rows
            // it is 959, so the styles start at 979 and thirteen of them end at 1551, just inside
            // the sheet.
            y = cell.bottom();
        }
        y += 20;
        for (const QString &name : TesselFlowTheme::styleNames()) {
            // Both the looked-up style and its colour are dereferenced unchecked, so each listed
            // name must resolve to a style that has a colour.
            const TextStyle s = *t.styleNamed(name);
            p.setFont(s.toFont());
            p.setPen(*s.color);
            p.drawText(QRect(8, y, 412, 44), Qt::AlignVCenter,
                       name + QStringLiteral(" — Àgile Orvanto"));
            y += 44;
        }
        p.end();
        EXPECT_TRUE(
            sheet.save(orv::test::outputDir() + QStringLiteral("/theme_palette_styles.png")));
    }
    // Every glyph of the icon table.
    {
        const auto &table = iconTable();
        // Adding 9 before dividing rounds up to whole rows of ten: 41 icons need 5 rows, or 210
        // px. Each 32 px icon sits in a 42 px cell with 5 px around it, so icon 13 is drawn at
        // (131, 47).
        QImage icons(420, int((table.size() + 9) / 10) * 42, QImage::Format_ARGB32);
        icons.fill(Qt::white);
        QPainter p(&icons);
        for (size_t i = 0; i < table.size(); ++i)
            p.drawPixmap(int(i % 10) * 42 + 5, int(i / 10) * 42 + 5,
                         iconPixmap(table[i].name, 32, Qt::black));
        p.end();
        EXPECT_TRUE(icons.save(orv::test::outputDir() + QStringLiteral("/theme_icons.png")));
    }

    auto *page = new QWidget(win.get());
    // Without this a plain child widget does not paint its own background, and the palette colour
    // set below would not show.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, t.primaryBackground());
    page->setPalette(pal);
    page->setGeometry(win.get()->rect());
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    FFButtonOptions options;
    options.height = 44;
    options.width = kInfiniteWidth;
    options.color = t.tealPrimaryV2();
    options.textStyle =
        t.titleSmall().override({.color = t.secondaryBackground(), .letterSpacing = 0.0});
    options.borderRadius = CornerRadii::all(12);
    auto *button = new FFButtonWidget(
        QStringLiteral("Invia richiesta"), []() -> QCoro::Task<void> { co_return; }, options,
        FFIcon{QStringLiteral("send"), 20, std::nullopt}, page);
    layout->addWidget(button);
    // Starts as a copy, so the height of 44 and the corner radius carry over; the reset drops the
    // full width.
    FFButtonOptions outline = options;
    outline.width.reset();
    outline.color = t.secondaryBackground();
    outline.textStyle = t.bodyMedium();
    outline.borderSide = BorderSide{t.grayBorderV2(), 1};
    // The callback stays pending for 10 s, which leaves time to picture the button after its
    // click, while the action is still running.
    auto *busy = new FFButtonWidget(
        QStringLiteral("Annulla"), []() -> QCoro::Task<void> { co_await core::delay(10s); },
        outline, {}, page);
    layout->addWidget(busy);
    auto *iconButton = new TesselFlowIconButton(
        {FFIcon{QStringLiteral("refresh"), 24, t.primaryText()}, 20.0, 40.0,
         t.secondaryBackground(), t.grayBorderV2(), 1.0},
        []() -> QCoro::Task<void> { co_return; }, page);
    layout->addWidget(iconButton);

    // The starting value is one of the two options offered below.
    FormFieldController<QString> single(QStringLiteral("Ferie"));
    DropDownStyle drop;
    drop.hintText = QStringLiteral("Tipo di richiesta");
    drop.height = 44;
    drop.textStyle = t.bodyMedium();
    auto *dropDown = TesselFlowDropDown<QString>::single(
        &single, {QStringLiteral("Ferie"), QStringLiteral("Permesso")}, std::nullopt,
        [](const std::optional<QString> &) {}, drop, page);
    layout->addWidget(dropDown);

    FormFieldController<QStringList> chipsValue(QStringList{QStringLiteral("Primo")});
    TesselFlowChoiceChips::Settings chips;
    // The labels are read as Latin-1, which is fine for these plain ASCII words; an accented
    // letter in a UTF-8 source would come out garbled.
    for (const char *label : {"Primo", "Secondo", "Contorno", "Dolce", "Bevande"})
        chips.options << ChipData{QString::fromLatin1(label), {}};
    chips.controller = &chipsValue;
    chips.initialized = true;
    // The values go in by position, so their order must follow the struct's fields. The two empty
    // ones sit where the unselected style gives a border colour and 1.0.
    chips.selectedChipStyle = {t.tealPrimaryV2(),
                               t.bodyMedium().override({.color = t.secondaryBackground()}),
                               0,
                               std::nullopt,
                               std::nullopt,
                               CornerRadii::all(16)};
    chips.unselectedChipStyle = {t.secondaryBackground(), t.bodyMedium(), 0, t.grayBorderV2(), 1.0,
                                 CornerRadii::all(16)};
    auto *chipGroup = new TesselFlowChoiceChips(chips, page);
    chipGroup->setMinimumHeight(76);
    layout->addWidget(chipGroup);

    // The 4 equals the number of labels in the bar's tabs, so adding a tab means changing both.
    ui::TabController tabs(4, 0);
    TesselFlowButtonTabBar::Settings bar;
    bar.tabs = {QStringLiteral("NUOVI"), QStringLiteral("IN APP."), QStringLiteral("APPRO."),
                QStringLiteral("NEGATI")};
    bar.backgroundColor = t.gialloOcraV2();
    bar.labelStyle = t.titleSmall();
    bar.unselectedLabelStyle = t.titleSmall();
    bar.unselectedLabelColor = t.secondaryText();
    bar.borderColor = t.primaryText();
    bar.buttonMargin = QMargins(4, 4, 4, 4);
    auto *tabBar = new TesselFlowButtonTabBar(bar, &tabs, page);
    layout->addWidget(tabBar);

    TesselFlowCalendar::Settings cal;
    cal.color = t.tealPrimaryV2();
    cal.iconColor = t.primaryText();
    cal.dateStyle = t.bodyMedium();
    cal.titleStyle = t.titleMedium();
    auto *calendar = new TesselFlowCalendar(cal, page);
    layout->addWidget(calendar);

    auto *field = new QLineEdit(page);
    field->setPlaceholderText(QStringLiteral("Cerca dipendente"));
    layout->addWidget(field);
    AutocompleteOptionsList::Settings ac;
    ac.options = {QStringLiteral("Mario Rossi"), QStringLiteral("Rosa Rossini"),
                  QStringLiteral("Carla Rossetti")};
    ac.textStyle = t.bodyMedium();
    ac.textHighlightStyle = t.bodyMedium().override({.color = t.redErrorV2(), .fontWeight = 700});
    auto *list = new AutocompleteOptionsList(field, ac, page);
    layout->addWidget(list);

    auto *loading = new ui::LottiePlayer(QStringLiteral(":/assets/jsons/loading.json"), page);
    layout->addWidget(loading);
    auto *splash = new QLabel(page);
    splash->setPixmap(QPixmap(QStringLiteral(":/assets/images/Rosa_dei_venti.pdf.png")));
    layout->addWidget(splash);
    // Takes up the spare height, so the controls stay packed at the top instead of being spread
    // over the page.
    layout->addStretch();
    page->show();
    settle();
    // Apart from case, "ross" occurs in all three names. The keys go to the field, not to the
    // list, so the list has to react through the field it was given.
    QTest::keyClicks(field, QStringLiteral("ross"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::mouseClick(busy, Qt::LeftButton);
    // Moves on only 0.4 s, well short of the 10 s that the clicked button's callback waits.
    clock.advance(400ms);
    settle();
    save(win.get(), QStringLiteral("controls_page"));

    QTest::mouseClick(dropDown, Qt::LeftButton);
    settle();
    save(win.get(), QStringLiteral("controls_drop_down_open"));
    // Closed before the date chooser opens, so the menu is not in the next picture.
    dropDown->closeMenu();

    // Midnight is given in Rome time: in December that is 23:00 UTC on the 13th, so reading this
    // value as UTC would land on the wrong day.
    auto picker =
        scegliDataMenu(page, QDateTime(QDate(2026, 12, 14), QTime(0, 0), core::romeTimeZone()));
    settle();
    save(win.get(), QStringLiteral("controls_date_chooser"));
    // Closed, so the chooser's wait ends with the test.
    ui::ModalOverlay::openOverlays(win.get()).first()->dismiss();
    // The wait runs the event loop until the task finishes, so the dismissal has to come first. An
    // empty result means that no date was picked.
    EXPECT_EQ(QCoro::waitFor(picker), std::nullopt);
    // Brings the clock's total to 10.4 s, past the busy button's 10 s delay.
    clock.advance(10s);
}

// The look every window gets from the theme: the body font in dialogs,
// messages and menus, the pickers in the theme's colours, thin scroll bars.
TEST(ThemeLook, FontPickersAndScrollBarsOfTheWholeApplication) {
    core::ScopedClock clock(QDateTime(QDate(2026, 12, 14), QTime(14, 30), Qt::UTC));
    TestWindow win({400, 640});
    const LightModeTheme t;
    // QFontInfo reports the font really in use, not the one asked for, so this fails if Roboto is
    // missing and another font takes its place.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Roboto"));
    // A font sized in points would report -1 here, so this also proves that the size is set in
    // pixels.
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    // The application keeps no style sheet: palettes still reach children.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    auto *page = new QWidget(win.get());
    page->setGeometry(win.get()->rect());
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, t.primaryBackground());
    page->setPalette(pal);
    auto *layout = new QVBoxLayout(page);
    auto *menuBar = new QMenuBar(page);
    menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Aiuto"));
    layout->setMenuBar(menuBar);
    // A column of entries taller than its room, as the side column has.
    auto *area = new QScrollArea(page);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Has no parent yet; the scroll area takes ownership in setWidget().
    auto *column = new QWidget;
    auto *entries = new QVBoxLayout(column);
    for (int i = 1; i <= 30; ++i)
        entries->addWidget(new QLabel(QStringLiteral("Voce di menu %1").arg(i), column));
    area->setWidget(column);
    layout->addWidget(area);
    page->show();
    settle();
    EXPECT_EQ(QFontInfo(menuBar->font()).family(), QStringLiteral("Roboto"));
    // Stops the test here if the bar is hidden, since its width would then say nothing about the
    // drawn look.
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_LE(area->verticalScrollBar()->width(), 10);
    save(win.get(), QStringLiteral("theme_look_menu_and_scroll_area"));

    // The task is kept rather than waited for, so the alert stays open while it is inspected.
    auto alert = ui::showAlert(page, QStringLiteral("Attenzione"),
                               QStringLiteral("Richiesta già inviata per questo giorno."));
    settle();
    // The search covers only the window's own descendants, so the dialog must live inside the
    // window and keep this object name.
    auto *message = win.get()->findChild<QLabel *>(QStringLiteral("dialog_message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(QFontInfo(message->font()).family(), QStringLiteral("Roboto"));
    save(win.get(), QStringLiteral("theme_look_alert"));
    ui::ModalOverlay::openOverlays(win.get()).first()->dismiss();
    // Finishing the alert before the chooser opens keeps one overlay at a time, so first() below
    // can only mean the chooser.
    QCoro::waitFor(alert);

    // The canteen's date chooser in the theme's picker look.
    auto date =
        scegliDataMenu(page, QDateTime(QDate(2026, 12, 14), QTime(0, 0), core::romeTimeZone()));
    settle();
    auto *header = win.get()->findChild<QWidget *>(QStringLiteral("date_picker_header_box"));
    ASSERT_NE(header, nullptr);
    const QImage shot = win.get()->grab().toImage();
    // Samples a point 30 px in from the header's right edge and 6 px down; in a header 300 px wide
    // that is (270, 6), then mapped to window coordinates. The match is exact, so the point must
    // lie on plain fill, clear of text and edges. Image and widget coordinates agree at a device
    // pixel ratio of 1.
    EXPECT_EQ(shot.pixelColor(header->mapTo(win.get(), QPoint(header->width() - 30, 6))),
              t.primary());
    auto *title = win.get()->findChild<QLabel *>(QStringLiteral("date_picker_header"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 32);
    save(win.get(), QStringLiteral("theme_look_date_chooser"));
    ui::ModalOverlay::openOverlays(win.get()).first()->dismiss();
    EXPECT_EQ(QCoro::waitFor(date), std::nullopt);

    // The starting time is passed in and differs from the test clock's 14:30, so the picture shows
    // which of the two the picker uses.
    auto time =
        ui::showTimePicker(page, QTime(12, 45), wrapInMaterialTimePickerTheme(page, t.primary()));
    settle();
    save(win.get(), QStringLiteral("theme_look_time_picker"));
    ui::ModalOverlay::openOverlays(win.get()).first()->dismiss();
    QCoro::waitFor(time);
}
