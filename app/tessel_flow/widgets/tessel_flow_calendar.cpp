/*
 * Shows one week of days under a month title and keeps two positions apart: the focused day, which
 * decides the week shown, and the selection, which is one day with its range or, in multi-day
 * mode, a set of dates. Arrows and swipes move only the focus; taps, the today button and the date
 * chooser can change the selection too and report it through the callbacks. Changes to either pass
 * through rebuildWeek, which refills the same seven cells. Incoming moments go through localValues
 * before their date is read, so days follow the company's clock.
 */
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include "platform/core/clock.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

QLocale italian() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

// A style laid over a base: the style's attributes win where it has them.
TextStyle over(TextStyle base, const TextStyle &style) {
    if (!style.fontFamily.isEmpty())
        base.fontFamily = style.fontFamily;
    if (style.fontSize)
        base.fontSize = style.fontSize;
    if (style.fontWeight)
        base.fontWeight = style.fontWeight;
    if (style.color)
        base.color = style.color;
    if (style.italic)
        base.italic = style.italic;
    if (style.letterSpacing)
        base.letterSpacing = style.letterSpacing;
    if (style.decoration)
        base.decoration = style.decoration;
    return base;
}

// A base to lay a style over. It always carries a colour, while the size stays unset unless given.
TextStyle colourBase(QRgb argb, std::optional<qreal> size = std::nullopt) {
    TextStyle s;
    s.color = QColor::fromRgba(argb);
    s.fontSize = size;
    return s;
}

// One place in the week row, reused for another date whenever the week changes. On paint it asks
// the calendar whether its date is chosen, and it reads the calendar's settings through a borrowed
// pointer.
class DayCell : public QAbstractButton {
public:
    DayCell(TesselFlowCalendar *calendar, const TesselFlowCalendar::Settings *settings,
            QWidget *parent)
        : QAbstractButton(parent)
        , m_calendar(calendar)
        , m_settings(settings) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(int(settings->rowHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The object name follows the date, so it changes with the week shown. Days outside kFirstDay
    // to kLastDay are disabled and cannot be clicked.
    void setDate(const QDate &d) {
        m_date = d;
        setObjectName(QStringLiteral("day_") + d.toString(Qt::ISODate));
        setText(QString::number(d.day()));
        setEnabled(d >= kFirstDay && d <= kLastDay);
        update();
    }
    QDate date() const { return m_date; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = m_calendar->isDrawnChosen(m_date);
        const bool today = m_date == core::clock().today();
        // The circle leaves 12 pixels of the shorter side free: in a cell of 50 by 40 it is 28
        // across, with its corner at (11, 6).
        const qreal d = std::min(width(), height()) - 12.0;
        const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
        TextStyle style;
        // The order of the cases matters: disabled wins over chosen and today, and those win over
        // the style for days of another month. Today, when not chosen, gets the same circle at 60
        // % of its alpha.
        if (!isEnabled()) {
            style = colourBase(0xFFBFBFBF);
        } else if (chosen || today) {
            QColor c = m_settings->color;
            if (!chosen)
                c.setAlphaF(c.alphaF() * 0.6f);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(circle);
            style = over(colourBase(0xFFFAFAFA, 16), m_settings->selectedDateStyle);
        } else if (m_date.month() != m_calendar->focusedDay().date().month()) {
            // The comparison is with the focused day's month, so in a week that spans two months
            // the inactive days change sides as the focus moves across.
            style = over(colourBase(0xFF9E9E9E), m_settings->inactiveDateStyle);
        } else {
            style = m_settings->dateStyle;
        }
        p.setFont(style.toFont());
        p.setPen(style.color.value_or(QColor(0, 0, 0)));
        p.drawText(rect(), Qt::AlignCenter, text());
        // The keyboard's day: the program's focus ring just outside the day's
        // circle, which keeps its look.
        if (hasFocus()) {
            // The pen is 2 wide and centred on its path, so drawing 1 further in puts the ring's
            // outer edge at kDistanzaAnelloFuori from the circle.
            const qreal fuori = kDistanzaAnelloFuori - 1;
            p.setPen(QPen(TesselFlowTheme::of(this)->tealPrimaryV2(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-fuori, -fuori, fuori, fuori));
        }
    }

private:
    TesselFlowCalendar *m_calendar;
    const TesselFlowCalendar::Settings *m_settings;
    QDate m_date;
};

QPushButton *headerIcon(const QString &key, const QString &icon, const QColor &color,
                        QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(QIcon(iconPixmap(icon, 24, color, 2.0)));
    b->setIconSize(QSize(24, 24));
    // The button is 44 square, so the 22 px radius in the style sheet makes the pressed background
    // a full circle.
    b->setFixedSize(24 + 20, 24 + 20);
    b->setStyleSheet(
        QStringLiteral("QPushButton{border:none;border-radius:22px;background:transparent;}"
                       "QPushButton:pressed{background:rgba(0,0,0,30);}"));
    return b;
}

} // namespace

// The date is taken on the company's clock before the time is set: 22:30 UTC on 1 June is already
// 2 June in Rome, so the result is 2 June at 23:59:00.
QDateTime endOfDay(const QDateTime &day) {
    return romeDateTime(localValues(day).date(), QTime(23, 59, 0));
}

// Sets the selection first and builds the widgets afterwards, because the closing rebuildWeek
// reads the focused day. No callback runs here; the first report to the owner is made by
// showEvent.
TesselFlowCalendar::TesselFlowCalendar(Settings settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings)) {
    const QDateTime n = now();
    m_focusedDay = n;
    m_selectedDay = n;
    m_selectedRange = {romeDateTime(n.date(), QTime(0, 0)), endOfDay(n)};
    // In multi-day mode the set starts empty, so today is drawn as today but not as chosen.
    if (!m_settings.multiDay)
        m_giorniSelezionati.insert(n.date());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 4, 8);
    header->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("calendar_title"));
    m_title->setFont(over(colourBase(0xFF000000, 17), m_settings.titleStyle).toFont());
    {
        QPalette pal = m_title->palette();
        // value() cannot throw: colourBase sets a colour and over replaces it only with another
        // one.
        pal.setColor(QPalette::WindowText,
                     over(colourBase(0xFF000000, 17), m_settings.titleStyle).color.value());
        m_title->setPalette(pal);
    }
    header->addWidget(m_title, 1);
    if (m_settings.showTodayButton) {
        auto *today = new QPushButton(QStringLiteral("Oggi"), this);
        today->setObjectName(QStringLiteral("calendar_today"));
        today->setFlat(true);
        today->setCursor(Qt::PointingHandCursor);
        today->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;padding:8px 10px;}")
                                 .arg(m_settings.iconColor.name()));
        connect(today, &QPushButton::clicked, this, [this] { vaiAlGiorno(now()); });
        header->addWidget(today);
    }
    if (m_settings.showCalendarIcon) {
        auto *pick = headerIcon(QStringLiteral("calendar_pick"), QStringLiteral("calendar_today"),
                                m_settings.iconColor, this);
        connect(pick, &QPushButton::clicked, this, [this] {
            // Without a chooser the icon does the same as the today button.
            if (m_settings.dateChooser)
                saltaAGiornoScelto();
            else
                vaiAlGiorno(now());
        });
        header->addWidget(pick);
    }
    auto *prev = headerIcon(QStringLiteral("calendar_prev_week"), QStringLiteral("chevron_left"),
                            m_settings.iconColor, this);
    auto *next = headerIcon(QStringLiteral("calendar_next_week"), QStringLiteral("chevron_right"),
                            m_settings.iconColor, this);
    connect(prev, &QPushButton::clicked, this, &TesselFlowCalendar::previousWeek);
    connect(next, &QPushButton::clicked, this, &TesselFlowCalendar::nextWeek);
    header->addWidget(prev);
    header->addWidget(next);
    layout->addLayout(header);

    m_grid = new QWidget(this);
    auto *grid = new QVBoxLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *names = new QHBoxLayout;
    names->setSpacing(0);
    const TextStyle dow = over(colourBase(0xFF616161), m_settings.dayOfWeekStyle);
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(m_grid);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedHeight(24);
        l->setFont(dow.toFont());
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, dow.color.value());
        l->setPalette(pal);
        names->addWidget(l);
        m_weekdayLabels << l;
    }
    grid->addLayout(names);
    auto *days = new QHBoxLayout;
    days->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto *cell = new DayCell(this, &m_settings, m_grid);
        // The date is read at the click, not captured here, because the cell will hold other dates
        // later.
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { dayTapped(cell->date()); });
        // The filter sees a cell's mouse events before the cell does, which lets a swipe cancel
        // the tap.
        cell->installEventFilter(this);
        days->addWidget(cell);
        m_days << cell;
    }
    grid->addLayout(days);
    layout->addWidget(m_grid);
    // Needs all seven cells and weekday labels in place, since it fills them by index.
    rebuildWeek();
}

QDateTime TesselFlowCalendar::now() const {
    return localValues(core::clock().now());
}

QList<QDate> TesselFlowCalendar::shownWeek() const {
    const QDate focused = m_focusedDay.date();
    const int firstDow = m_settings.weekStartsMonday ? 1 : 7;
    // Adding 7 keeps the remainder from going negative. For a focused Wednesday (3) a Monday start
    // gives (3 - 1 + 7) % 7 = 2 days back, and a Sunday start gives (3 - 7 + 7) % 7 = 3.
    const int back = (focused.dayOfWeek() - firstDow + 7) % 7;
    const QDate first = focused.addDays(-back);
    QList<QDate> week;
    for (int i = 0; i < 7; ++i)
        week << first.addDays(i);
    return week;
}

// Finds days of the shown week only; for other dates the result is null.
QAbstractButton *TesselFlowCalendar::dayButton(const QDate &day) const {
    for (QAbstractButton *b : m_days) {
        if (static_cast<DayCell *>(b)->date() == day)
            return b;
    }
    return nullptr;
}

bool TesselFlowCalendar::isDrawnChosen(const QDate &day) const {
    if (m_settings.multiDay)
        return m_giorniSelezionati.contains(day);
    return day == m_selectedDay.date();
}

QString TesselFlowCalendar::title() const {
    return m_title->text();
}

// Writes the shown week into the existing cells and labels. The title takes the focused day's
// month, which may differ from that of the week's first day.
void TesselFlowCalendar::rebuildWeek() {
    const QList<QDate> week = shownWeek();
    const QLocale it = italian();
    for (int i = 0; i < 7; ++i) {
        static_cast<DayCell *>(m_days[i])->setDate(week[i]);
        m_weekdayLabels[i]->setText(
            it.standaloneDayName(week[i].dayOfWeek(), QLocale::ShortFormat));
    }
    m_title->setText(it.toString(m_focusedDay.date(), QStringLiteral("MMMM yyyy")));
    update();
}

// Selects a day and reports its range, from 00:00 to 23:59. The state and the cells are updated
// before onChange runs, so the owner sees the new selection from inside the callback. The focus
// stays where it is, and choosing the same day again still reports it.
void TesselFlowCalendar::setSelectedDay(const QDateTime &moment) {
    // Days are those of the company's clock, whatever zone the moment came in.
    const QDateTime day = localValues(moment);
    const DateTimeRange range{romeDateTime(day.date(), QTime(0, 0)), endOfDay(day)};
    m_selectedDay = day;
    m_selectedRange = range;
    rebuildWeek();
    if (m_settings.onChange)
        m_settings.onChange(range);
}

void TesselFlowCalendar::notificaGiorniSelezionati() {
    if (m_settings.onMultiDayChanged)
        m_settings.onMultiDayChanged(m_giorniSelezionati);
}

void TesselFlowCalendar::toggleGiornoSelezione(const QDate &day) {
    if (m_giorniSelezionati.contains(day))
        m_giorniSelezionati.remove(day);
    else
        m_giorniSelezionati.insert(day);
    rebuildWeek();
    notificaGiorniSelezionati();
}

// Unlike the toggle, this leaves a day that is already in the set selected, so jumping to a day
// never deselects it. The owner is notified in either case.
void TesselFlowCalendar::aggiungiGiornoSelezione(const QDate &day) {
    m_giorniSelezionati.insert(day);
    rebuildWeek();
    notificaGiorniSelezionati();
}

// Moves the focus before the selection, so the week drawn already holds the day when the owner's
// callback runs.
void TesselFlowCalendar::vaiAlGiorno(const QDateTime &moment) {
    const QDateTime day = localValues(moment);
    m_focusedDay = day;
    rebuildWeek();
    if (m_settings.multiDay)
        aggiungiGiornoSelezione(day.date());
    else
        setSelectedDay(day);
}

QCoro::Task<void> TesselFlowCalendar::saltaAGiornoScelto() {
    QPointer<TesselFlowCalendar> self(this);
    // The copy lives in the coroutine, so the callable survives even if the calendar and its
    // settings are destroyed while it is awaited.
    const DateChooser chooser = m_settings.dateChooser;
    std::optional<QDateTime> picked;
    try {
        picked = co_await chooser(this, m_focusedDay);
    } catch (const std::exception &e) {
        // A failed chooser is logged and leaves focus and selection as they were; the exception
        // goes no further.
        qWarning("calendar: date chooser failed: %s", e.what());
        co_return;
    }
    // The calendar may have been destroyed during the wait, so the guard is tested before any
    // member is touched. A dismissed chooser changes nothing.
    if (!self || !picked)
        co_return;
    vaiAlGiorno(*picked);
}

void TesselFlowCalendar::dayTapped(const QDate &day) {
    if (!day.isValid() || day < kFirstDay || day > kLastDay)
        return;
    if (m_settings.multiDay) {
        toggleGiornoSelezione(day);
    } else {
        // In single-day mode a tap on the chosen day ends here, without a report and without
        // moving the focus.
        if (day == m_selectedDay.date())
            return;
        setSelectedDay(romeDateTime(day, QTime(0, 0)));
    }
    // The focus follows the tap, also when a day was just deselected, so the title and the
    // inactive days switch to the tapped day's month.
    if (day != m_focusedDay.date())
        setFocusedDate(day);
}

// Changes only the date and keeps the focused time of day; the selection is not touched.
void TesselFlowCalendar::setFocusedDate(const QDate &date) {
    m_focusedDay = romeDateTime(date, m_focusedDay.time());
    rebuildWeek();
}

void TesselFlowCalendar::stepWeeks(int weeks) {
    // Whole calendar weeks, not 7 × 24 hours: the week that holds a
    // daylight-saving change is neither skipped nor shown twice.
    setFocusedDate(m_focusedDay.date().addDays(7 * weeks));
}

void TesselFlowCalendar::previousWeek() {
    stepWeeks(-1);
}

void TesselFlowCalendar::nextWeek() {
    stepWeeks(1);
}

void TesselFlowCalendar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Later shows do not report again. The first report is queued, so the callbacks run from the
    // event loop and not inside the show event.
    m_shownOnce = true;
    QPointer<TesselFlowCalendar> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            if (self->m_settings.multiDay)
                self->notificaGiorniSelezionati();
            else
                self->setSelectedDay(self->m_selectedRange.start);
        },
        Qt::QueuedConnection);
}

bool TesselFlowCalendar::eventFilter(QObject *watched, QEvent *event) {
    // A horizontal swipe over the days changes the week instead of tapping.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const int dx =
            static_cast<QMouseEvent *>(event)->globalPosition().toPoint().x() - m_pressAt.x();
        // More than 40 pixels counts as a swipe: from x = 300 to 250 dx is -50 and the next week
        // appears, while a move of exactly 40 remains a tap.
        if (std::abs(dx) > 40) {
            // The press already reached the button, so it is raised by hand; returning true then
            // withholds the release, and no click follows.
            if (auto *b = qobject_cast<QAbstractButton *>(watched))
                b->setDown(false);
            stepWeeks(dx < 0 ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
