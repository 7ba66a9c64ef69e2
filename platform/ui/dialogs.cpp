/*
 * Builds the message, confirmation, date and time dialogs, each as a coroutine. They share one
 * path: make a card or panel, name its widgets, connect its buttons to closeOverlay with the value
 * they stand for, await showDialog, then decode the QVariant it gives. In the confirmation and the
 * pickers a result that is not valid counts as no choice. Colours and fonts come from one shared
 * set of default looks, read as a dialog is opened, so setDefaultLooks has to run before the
 * dialogs it should affect; the pickers let their caller pass another look.
 */
#include "platform/ui/dialogs.h"

#include "platform/core/clock.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/typed_time.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {

namespace {

QLocale italian() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

// Alpha is written as a fraction from 0 to 1: a black with alpha 128 out of 255 ends in about
// 0.502.
QString css(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF());
}

// The key becomes the object name, by which the button can be found from outside. The order of the
// style rules counts, as the later one wins between equals: a button both hovered and focused
// shows the focus background, which is the same as the pressed one.
QPushButton *flatButton(const QString &text, const QString &key, const QColor &textColor,
                        const QColor &hover, const QColor &press, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;"
                                    "padding:8px 12px;font-weight:600;}"
                                    "QPushButton:hover{background:%2;}"
                                    "QPushButton:focus{background:%3;}"
                                    "QPushButton:pressed{background:%3;}")
                         .arg(css(textColor), css(hover), css(press)));
    return b;
}

// One value for the three looks, so that they are replaced in a single assignment.
struct DefaultLooks {
    DialogLook dialog;
    DatePickerLook date;
    TimePickerLook time;
};

// A local static is built on the first call, so it does not depend on the order in which globals
// start up. The reference lets setDefaultLooks write into it; until then it holds
// default-constructed looks.
DefaultLooks &defaultLooks() {
    static DefaultLooks looks;
    return looks;
}

// The same number as the cornerRadius that showDatePicker gives its overlay. Change both together,
// or the header's corners no longer follow the dialog's.
constexpr qreal kPickerRadius = 28;

// A chevron pointing up or down (or, turned, left or right), as the step and
// month buttons of the pickers show.
QIcon chevron(const QColor &color, int size, qreal turn) {
    // Drawn at double density, so the coordinates stay in units of size and the lines stay sharp
    // on dense screens.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    // Turned around the middle, where the origin was just moved. Turn 0 points up, 180 down, -90
    // left and 90 right.
    p.rotate(turn);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal a = size * 0.22;
    // For size 20, a is 4.4 and the points are (-4.4, 2.2), (0, -2.2) and (4.4, 2.2): a flat
    // upward angle, well inside the square at every turn used here.
    p.drawPolyline(QPolygonF({QPointF(-a, a / 2), QPointF(0, -a / 2), QPointF(a, a / 2)}));
    p.end();
    return QIcon(pm);
}

// The date picker's header: its colour runs into the dialog's rounded top
// corners instead of squaring them off.
class PickerHeader : public QWidget {
public:
    PickerHeader(const QColor &fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape reaches 28 pixels below the widget, so its lower curves fall outside and the
        // clip cuts them off. A header 100 high gets a shape 128 high whose lower rounding starts
        // at 100, which leaves the bottom edge straight.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kPickerRadius), kPickerRadius,
                            kPickerRadius);
        p.setClipRect(rect());
        p.fillPath(path, m_fill);
    }

private:
    QColor m_fill;
};

// The picker's month: days as round marks, the chosen one filled, today
// ringed, days out of range or of the next and last month faded.
class PickerCalendar : public QCalendarWidget {
public:
    PickerCalendar(const DatePickerLook &look, QWidget *parent)
        : QCalendarWidget(parent)
        , m_look(look) {}

protected:
    // Draws the whole cell without calling the base class, so the calendar's own selection and
    // text formats do not show in the day cells. The painter serves other cells too, hence the
    // save and restore around the changes.
    void paintCell(QPainter *p, const QRect &rect, QDate date) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(rect, m_look.bodyBackground);
        // The smaller side less 4 keeps the mark round with a gap around it: a cell of 40 by 36
        // gets a circle of 32.
        const qreal d = std::min(rect.width(), rect.height()) - 4;
        const QRectF mark(rect.center().x() - d / 2 + 0.5, rect.center().y() - d / 2 + 0.5, d, d);
        const bool inRange = date >= minimumDate() && date <= maximumDate();
        // The year is compared as well as the month, since a December page also shows days of the
        // January after it.
        const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
        // Full colour needs both tests. With March shown, 1 April in the last rows is faded even
        // if the bounds allow it.
        QColor text = inRange && inMonth ? m_look.dayColor : m_look.disabledDayColor;
        // Tested before today, so a chosen today is filled and gets no ring. The chosen day also
        // overrides the faded colour.
        if (date == selectedDate()) {
            p->setPen(Qt::NoPen);
            p->setBrush(m_look.selectedDayBackground);
            p->drawEllipse(mark);
            text = m_look.selectedDayForeground;
        } else if (date == core::clock().today()) {
            p->setPen(QPen(text, 1));
            p->setBrush(Qt::NoBrush);
            // Pulled in by half the pen's width, so that the 1 pixel stroke stays within the mark.
            p->drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        p->setPen(text);
        p->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        p->restore();
    }

private:
    // A copy, so painting does not depend on how long the look passed to the constructor lives.
    DatePickerLook m_look;
};

OverlayOptions messageDialogOptions() {
    OverlayOptions options;
    options.placement = OverlayPlacement::centeredDialog;
    options.cornerRadius = 28;
    return options;
}

// The card starts without a parent, and its layout has to stay a QVBoxLayout: showAlert and
// showConfirm cast it to that type to add their button row at the end. An empty title gets no
// label at all, so it leaves no gap above the message.
QWidget *messageCard(const QString &title, const QString &message) {
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        auto *t = new QLabel(card);
        setPlainText(t, title);
        t->setObjectName(QStringLiteral("dialog_title"));
        QFont f = t->font();
        f.setPixelSize(22);
        t->setFont(f);
        t->setWordWrap(true);
        layout->addWidget(t);
    }
    auto *m = new QLabel(card);
    setPlainText(m, message);
    m->setObjectName(QStringLiteral("dialog_message"));
    m->setWordWrap(true);
    layout->addWidget(m);
    card->setMinimumWidth(280);
    return card;
}

} // namespace

// Replaces the three looks together. The dialogs copy theirs on opening, so one already on screen
// keeps the look it started with.
void setDefaultLooks(const DialogLook &dialog, const DatePickerLook &date,
                     const TimePickerLook &time) {
    defaultLooks() = DefaultLooks{dialog, date, time};
}

// Completes once the overlay closes, however that happens, as the result is not looked at. The
// strings come by reference and are read before the co_await; code added after it should not touch
// them, since the caller's objects may be gone by then.
QCoro::Task<void> showAlert(QWidget *context, const QString &title, const QString &message,
                            const QString &okText) {
    QWidget *card = messageCard(title, message);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const DialogLook look = defaultLooks().dialog;
    QPushButton *ok = flatButton(okText, QStringLiteral("dialog_ok"), look.buttonText,
                                 look.buttonHoverOverlay, look.buttonPressOverlay, card);
    row->addWidget(ok);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, card, [card] { closeOverlay(card, true); });
    setMainButton(card, ok);
    // Built before the await: g++ 12 destroys a braced temporary inside co_await twice.
    const OverlayOptions options = messageDialogOptions();
    co_await showDialog(context, card, options);
}

QCoro::Task<bool> showConfirm(QWidget *context, const QString &title, const QString &message,
                              const QString &confirmText, const QString &cancelText) {
    QWidget *card = messageCard(title, message);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // Copied out of the shared defaults, so a later setDefaultLooks does not change it under this
    // dialog.
    const DialogLook look = defaultLooks().dialog;
    const QColor accent = look.buttonText;
    const QColor hover = look.buttonHoverOverlay;
    const QColor press = look.buttonPressOverlay;
    QPushButton *cancel =
        flatButton(cancelText, QStringLiteral("dialog_cancel"), accent, hover, press, card);
    QPushButton *confirm =
        flatButton(confirmText, QStringLiteral("dialog_confirm"), accent, hover, press, card);
    row->addWidget(cancel);
    row->addWidget(confirm);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { closeOverlay(card, false); });
    QObject::connect(confirm, &QPushButton::clicked, card, [card] { closeOverlay(card, true); });
    setMainButton(card, confirm);
    const OverlayOptions options = messageDialogOptions();
    const QVariant r = co_await showDialog(context, card, options);
    // Confirming gives true and cancelling false. An overlay closed without a value gives an
    // invalid result, which also counts as false, so only the confirm button leads to a yes.
    co_return r.isValid() && r.toBool();
}

namespace {

// Enter in the calendar's year field ends the year's entry as Tab does, and
// goes back to the days, instead of confirming the day chosen before it. A
// typed year, ended either way, moves the chosen day into the month shown.
class TypedYearKeys : public QObject {
public:
    // Owned by the year field it filters, so the two go together.
    TypedYearKeys(QCalendarWidget *calendar, QSpinBox *year)
        : QObject(year)
        , m_calendar(calendar) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the keypad comes with KeypadModifier; without this mask it would fail the test
        // for no modifiers.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || mods != Qt::NoModifier)
            return false;
        key->accept();
        // Leaving the field ends its entry, as Tab would.
        m_calendar->setFocus(Qt::OtherFocusReason);
        // The key stops here, so the year field does not handle it a second time.
        return true;
    }

private:
    QCalendarWidget *m_calendar;
};

// The filter deals with Enter only. Moving the chosen day hangs on editingFinished, which comes
// when the field loses focus, so Tab and Enter end in the same handler.
void keepTypedYear(QCalendarWidget *calendar, QSpinBox *year) {
    year->installEventFilter(new TypedYearKeys(calendar, year));
    // Connected after the calendar's own handler, so the page shown is the new one.
    QObject::connect(year, &QAbstractSpinBox::editingFinished, calendar, [calendar] {
        const QDate chosen = calendar->selectedDate();
        const int y = calendar->yearShown();
        const int m = calendar->monthShown();
        // With the year unchanged the chosen day stays put, even if another month is shown.
        if (!chosen.isValid() || chosen.year() == y)
            return;
        const QDate first(y, m, 1);
        // The day is cut to the length of the new month: with 29 February 2024 chosen, typing 2023
        // gives 28 February 2023, where the 29th would be an invalid date.
        const QDate day(y, m, std::min(chosen.day(), first.daysInMonth()));
        // The month shown may be only partly within the bounds: if they end on 10 February 2023,
        // the 28th becomes the 10th. The new selection also refreshes the picker's header through
        // selectionChanged.
        calendar->setSelectedDate(
            std::clamp(day, calendar->minimumDate(), calendar->maximumDate()));
    });
}

} // namespace

// Gives the chosen day, or nothing when the bounds are no range or the dialog closes without a
// usable date. The dates are taken by value, so first and last can still be checked after the
// wait.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, QDate initial, QDate first,
                                                 QDate last,
                                                 const std::optional<DatePickerLook> &chosenLook,
                                                 const DatePickerTexts &texts) {
    const DatePickerLook look = chosenLook.value_or(defaultLooks().date);
    // Checked before the clamp below, which is undefined when first is after last.
    if (!first.isValid() || !last.isValid() || first > last) {
        qWarning("ui: date picker bounds are not a range");
        co_return std::nullopt;
    }
    // An invalid start opens on the first day allowed, and one out of bounds on the nearest end: 5
    // April with a range of 1-31 March opens on 31 March.
    if (!initial.isValid())
        initial = first;
    initial = std::clamp(initial, first, last);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("date_picker"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto *header = new PickerHeader(look.headerBackground, panel);
    header->setObjectName(QStringLiteral("date_picker_header_box"));
    // The help and title labels have no colour of their own and take the header's WindowText
    // through its palette.
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, look.headerBackground);
    hp.setColor(QPalette::WindowText, look.headerForeground);
    header->setPalette(hp);
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(24, 16, 12, 12);
    auto *help = new QLabel(header);
    setPlainText(help, texts.help);
    help->setObjectName(QStringLiteral("date_picker_help"));
    auto *title = new QLabel(header);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("date_picker_header"));
    if (look.headerFont)
        title->setFont(*look.headerFont);
    hl->addWidget(help);
    hl->addWidget(title);
    layout->addWidget(header);

    auto *calendar = new PickerCalendar(look, panel);
    calendar->setObjectName(QStringLiteral("date_picker_calendar"));
    calendar->setLocale(italian());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // Room for round day marks: seven columns and a weekday row over six weeks.
    calendar->setMinimumSize(7 * 40, 40 + 7 * 36);
    QTextCharFormat weekday;
    weekday.setForeground(look.weekdayColor);
    weekday.setBackground(look.bodyBackground);
    if (look.weekdayFont)
        weekday.setFont(*look.weekdayFont);
    calendar->setHeaderTextFormat(weekday);
    // Stands in for the red that Qt gives Saturday and Sunday by default.
    QTextCharFormat day;
    day.setForeground(look.dayColor);
    calendar->setWeekdayTextFormat(Qt::Saturday, day);
    calendar->setWeekdayTextFormat(Qt::Sunday, day);
    // PickerCalendar paints the day cells itself, so this sheet matters mostly for the navigation
    // bar, its buttons and the year field. The placeholders are filled by position; keep the list
    // of colours in step with them.
    calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QAbstractItemView{background:%1;color:%2;"
                       "selection-background-color:%3;selection-color:%4;}"
                       "QCalendarWidget QAbstractItemView:disabled{color:%5;}"
                       "QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
                       "QCalendarWidget QToolButton{color:%2;background:transparent;border:none;"
                       "border-radius:16px;padding:6px 10px;font-weight:600;}"
                       "QCalendarWidget QToolButton:hover{background:%6;}"
                       "QCalendarWidget QToolButton:pressed{background:%7;}"
                       "QCalendarWidget QToolButton::menu-indicator{image:none;width:0;}"
                       "QCalendarWidget QSpinBox{color:%2;background:%1;border:1px solid %8;"
                       "border-radius:4px;}")
            .arg(css(look.bodyBackground), css(look.dayColor), css(look.selectedDayBackground),
                 css(look.selectedDayForeground), css(look.disabledDayColor),
                 css(look.buttonHoverOverlay), css(look.buttonPressOverlay),
                 css(look.disabledColor)));
    // The month arrows in the look's colour instead of the style's icons.
    const struct {
        const char *name;
        qreal turn;
    } arrows[] = {{"qt_calendar_prevmonth", -90}, {"qt_calendar_nextmonth", 90}};
    for (const auto &arrow : arrows) {
        // The names are the ones Qt gives its own buttons. If one is not found, the style's arrow
        // simply stays.
        if (auto *b = calendar->findChild<QToolButton *>(QLatin1String(arrow.name))) {
            b->setIcon(chevron(look.dayColor, look.iconSize, arrow.turn));
            b->setIconSize(QSize(look.iconSize, look.iconSize));
        }
    }
    layout->addWidget(calendar);

    const auto showTitle = [title, calendar] {
        title->setText(italian().toString(calendar->selectedDate(), QStringLiteral("ddd d MMM")));
    };
    // Called once by hand, because the initial date was set before the connection below existed.
    // 15 January 2024 shows as "lun 15 gen".
    showTitle();
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, title, showTitle);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    QPushButton *cancel =
        flatButton(texts.cancel, QStringLiteral("date_picker_cancel"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    QPushButton *ok = flatButton(texts.confirm, QStringLiteral("date_picker_ok"), look.buttonText,
                                 look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { closeOverlay(panel); });
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel, calendar] { closeOverlay(panel, calendar->selectedDate()); });
    // Qt sends activated on Enter or a double click on a day, so either confirms that day without
    // OK. A single click only selects it.
    QObject::connect(calendar, &QCalendarWidget::activated, panel,
                     [panel](QDate d) { closeOverlay(panel, d); });
    setMainButton(panel, ok);
    // The days take the keyboard when the picker opens: arrows move at once.
    panel->setFocusProxy(calendar);
    if (auto *year = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit")))
        keepTypedYear(calendar, year);

    OverlayOptions options;
    options.backgroundColor = look.bodyBackground;
    options.cornerRadius = 28;
    const QVariant r = co_await showDialog(context, panel, options);
    if (!r.isValid())
        co_return std::nullopt;
    const QDate picked = r.toDate();
    // Tested again on the way out: a date outside the bounds gives nothing here and is not
    // clamped.
    if (!picked.isValid() || picked < first || picked > last)
        co_return std::nullopt;
    co_return picked;
}

// Gives the time in the field when OK is pressed, and nothing when the overlay closes without a
// value. An invalid initial time is replaced by the minimum.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial,
                                                 const std::optional<TimePickerLook> &chosenLook,
                                                 QTime minimum, QTime maximum,
                                                 const QString &helpText) {
    const TimePickerLook look = chosenLook.value_or(defaultLooks().time);
    if (!initial.isValid())
        initial = minimum;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("time_picker"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 24, 8);
    layout->setSpacing(16);
    auto *help = new QLabel(panel);
    setPlainText(help, helpText);
    help->setObjectName(QStringLiteral("time_picker_help"));
    QPalette pal = help->palette();
    pal.setColor(QPalette::WindowText, look.text);
    help->setPalette(pal);
    layout->addWidget(help);

    auto *edit = new QTimeEdit(panel);
    edit->setObjectName(QStringLiteral("time_picker_edit"));
    edit->setLocale(italian());
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The field itself keeps its time within these bounds: with a maximum of 20:00, an initial
    // 21:30 opens on 20:00.
    edit->setTimeRange(minimum, maximum);
    edit->setTime(initial);
    // Steps come from the picker's own buttons beside the field, drawn in the look.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setAlignment(Qt::AlignCenter);
    acceptTypedTimes(edit);
    QFont big = edit->font();
    big.setPixelSize(40);
    edit->setFont(big);
    edit->setStyleSheet(
        QStringLiteral("QTimeEdit{color:%1;background:transparent;selection-background-color:%2;"
                       "selection-color:%3;border:1px solid %4;"
                       "border-radius:8px;padding:4px 12px;}")
            .arg(css(look.text), css(look.accent), css(look.selectedText), css(look.periodBorder)));
    auto *field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(edit, 1);
    auto *steps = new QVBoxLayout;
    steps->setSpacing(0);
    const struct {
        const char *key;
        qreal turn;
        // Passed to stepBy, which moves the section the cursor is in: from 09:30, one step up
        // gives 10:30 on the hours and 09:31 on the minutes.
        int by;
    } stepButtons[] = {{"time_picker_up", 0, 1}, {"time_picker_down", 180, -1}};
    for (const auto &step : stepButtons) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(step.key));
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(chevron(look.text, look.iconSize, step.turn));
        b->setIconSize(QSize(look.iconSize, look.iconSize));
        // Holding the button down repeats clicked, and so the step.
        b->setAutoRepeat(true);
        b->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;"
                                        "border-radius:16px;padding:4px;}"
                                        "QToolButton:hover{background:%1;}"
                                        "QToolButton:pressed{background:%2;}")
                             .arg(css(look.buttonHoverOverlay), css(look.buttonPressOverlay)));
        // by is copied into the closure, since step is a loop variable that is gone when the click
        // comes.
        QObject::connect(b, &QToolButton::clicked, edit,
                         [edit, by = step.by] { edit->stepBy(by); });
        steps->addWidget(b);
    }
    field->addLayout(steps);
    layout->addLayout(field);

    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *cancel =
        flatButton(QStringLiteral("Annulla"), QStringLiteral("time_picker_cancel"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    QPushButton *ok =
        flatButton(QStringLiteral("OK"), QStringLiteral("time_picker_ok"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { closeOverlay(panel); });
    // The time is read at the moment of the click, so it includes the last typing and steps the
    // field has taken in.
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel, edit] { closeOverlay(panel, edit->time()); });
    setMainButton(panel, ok);
    // Opened, the picker takes typing at once.
    panel->setFocusProxy(edit);

    OverlayOptions options;
    options.backgroundColor = look.background;
    options.cornerRadius = 28;
    const QVariant r = co_await showDialog(context, panel, options);
    // Only a missing value needs a test here, as the bounds were applied by the field.
    if (!r.isValid())
        co_return std::nullopt;
    co_return r.toTime();
}

} // namespace orv::ui
