/*
 * Lets the user pick a range of days in a month calendar shown as an overlay dialog.
 * showDateRangePicker builds the panel, then suspends until the overlay closes. Meanwhile clicks
 * on days and the keys caught by TastiGiorno go through one closure, which updates a shared
 * Scelta, repaints the marked days, rewrites the header text and enables OK. OK closes the overlay
 * with a list of two dates, which the resumed coroutine turns into a DateRange; a list of another
 * size means no range.
 */
#include "platform/ui/date_range_picker.h"

#include "platform/core/clock.h"
#include "platform/ui/overlay.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace orv::ui {

namespace {

// The range being picked: start and end once both were tapped.
struct Scelta {
    std::optional<QDate> inizio;
    // Set only together with inizio and never earlier than it, since the ends are swapped when
    // picked backwards. Empty while a single day is picked.
    std::optional<QDate> fine;
};

// The old marks go first and the new ones after: growing from the 10th alone to 10-14 touches the
// 10th twice, and in the other order it would end up unmarked.
void evidenzia(QCalendarWidget *calendario, const Scelta &prima, const Scelta &ora,
               const DatePickerLook &look) {
    const auto colora = [calendario](const Scelta &s, const QTextCharFormat &formato) {
        if (!s.inizio)
            return;
        // Both ends are marked. Without an end the loop runs once, on the start day.
        for (QDate d = *s.inizio; d <= s.fine.value_or(*s.inizio); d = d.addDays(1))
            calendario->setDateTextFormat(d, formato);
    };
    colora(prima, QTextCharFormat());
    QTextCharFormat segnato;
    segnato.setBackground(look.selectedDayBackground);
    segnato.setForeground(look.selectedDayForeground);
    colora(ora, segnato);
}

// A chevron turned left or right, drawn in the look's colour: the style's own
// month arrows are coloured icons of another look.
QIcon frecciaMese(const QColor &colore, int lato, qreal giro) {
    // Twice the pixels at a ratio of 2 keeps the lines sharp on dense screens, while the drawing
    // still counts in units of lato: 24 gives 48 pixels, with coordinates from 0 to 24.
    QPixmap pm(lato * 2, lato * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(lato / 2.0, lato / 2.0);
    p.rotate(giro);
    p.setPen(QPen(colore, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal a = lato * 0.22;
    // With lato 24, a is 5.28 and the line runs (-5.28, 2.64), (0, -2.64), (5.28, 2.64). As y
    // grows downwards that points up; -90 turns it left and 90 right.
    p.drawPolyline(QPolygonF({QPointF(-a, a / 2), QPointF(0, -a / 2), QPointF(a, a / 2)}));
    p.end();
    return QIcon(pm);
}

// The picker's look as a style sheet: header, body, navigation and buttons.
QString foglioDiStile(const DatePickerLook &look) {
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(c.alpha());
    };
    // The selectors rely on object names set in showDateRangePicker and, for the navigation bar,
    // by Qt itself; a name changed on one side only loses its rule without an error. Colours are
    // filled in by position.
    return QStringLiteral(
               "#date_range_picker { background: %1; border-radius: 16px; }"
               "#date_range_text { background: %2; color: %3; padding: 16px 20px;"
               " border-top-left-radius: 16px; border-top-right-radius: 16px; }"
               "#date_range_calendar QWidget#qt_calendar_navigationbar { background: %1; }"
               "#date_range_calendar QToolButton { color: %4; background: transparent;"
               " border: none; padding: 4px 8px; font-weight: 600; }"
               "#date_range_calendar QToolButton:hover { background: %5; border-radius: 8px; }"
               "#date_range_calendar QToolButton::menu-indicator { image: none; width: 0; }"
               "#date_range_calendar QAbstractItemView { background: %1; color: %6;"
               " selection-background-color: %2; selection-color: %3; outline: 0; }"
               "#date_range_calendar QAbstractItemView:disabled { color: %7; }"
               "#date_range_cancel, #date_range_ok { color: %4; background: transparent;"
               " border: none; border-radius: 20px; padding: 10px 16px; font-weight: 600; }"
               "#date_range_cancel:hover, #date_range_ok:hover { background: %5; }"
               "#date_range_cancel:pressed, #date_range_ok:pressed { background: %8; }"
               "#date_range_ok:disabled { color: %9; }")
        .arg(rgba(look.bodyBackground), rgba(look.headerBackground), rgba(look.headerForeground),
             rgba(look.buttonText), rgba(look.buttonHoverOverlay), rgba(look.dayColor),
             rgba(look.disabledDayColor), rgba(look.buttonPressOverlay), rgba(look.disabledColor));
}

// Space or Enter on the month picks the day the arrows are on, as a click
// does; a held key picks it once.
class TastiGiorno : public QObject {
public:
    TastiGiorno(QCalendarWidget *calendario, std::function<void(QDate)> scegli)
        : QObject(calendario)
        , m_calendario(calendario)
        , m_scegli(std::move(scegli)) {
        // The calendar's inner view holds the focus and gets the keys, so the filter sits there
        // and not on the calendar.
        if (auto *vista = calendario->findChild<QAbstractItemView *>())
            vista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, dropped here so that it counts as a plain
        // Enter. Ctrl+Enter still goes on to the view.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier || (key->key() != Qt::Key_Space &&
                                       key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        // Releases and repeats are swallowed along with the first press, so the view does not act
        // on these keys as well.
        key->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            // Called through a local copy, the function outlives this filter even if the call
            // should delete it.
            const auto scegli = m_scegli;
            scegli(m_calendario->selectedDate());
        }
        return true;
    }

private:
    QCalendarWidget *m_calendario;
    std::function<void(QDate)> m_scegli;
};

} // namespace

QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, QDate first, QDate last,
                                                          const DatePickerLook &look) {
    // std::clamp below needs first <= last, so bad bounds end here, before any widget is made.
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    auto *pannello = new QWidget;
    pannello->setObjectName(QStringLiteral("date_range_picker"));
    pannello->setAttribute(Qt::WA_StyledBackground);
    pannello->setStyleSheet(foglioDiStile(look));
    auto *col = new QVBoxLayout(pannello);
    col->setContentsMargins(0, 0, 0, 8);
    auto *testo = new QLabel(QStringLiteral("Scegli il primo giorno"), pannello);
    testo->setObjectName(QStringLiteral("date_range_text"));
    if (look.headerFont)
        testo->setFont(*look.headerFont);
    col->addWidget(testo);
    auto *calendario = new QCalendarWidget(pannello);
    calendario->setObjectName(QStringLiteral("date_range_calendar"));
    calendario->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    calendario->setFirstDayOfWeek(Qt::Monday);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setDateRange(first, last);
    calendario->setMinimumSize(7 * 40, 40 + 7 * 36);
    QTextCharFormat intestazione;
    intestazione.setForeground(look.weekdayColor);
    if (look.weekdayFont)
        intestazione.setFont(*look.weekdayFont);
    calendario->setHeaderTextFormat(intestazione);
    // Replaces the red that Qt gives weekends by default. A day unmarked by evidenzia falls back
    // to this format.
    for (int g = Qt::Monday; g <= Qt::Sunday; ++g) {
        QTextCharFormat giorno;
        giorno.setForeground(look.dayColor);
        calendario->setWeekdayTextFormat(Qt::DayOfWeek(g), giorno);
    }
    const struct {
        const char *nome;
        qreal giro;
    } frecce[] = {{"qt_calendar_prevmonth", -90}, {"qt_calendar_nextmonth", 90}};
    for (const auto &f : frecce) {
        if (auto *b = calendario->findChild<QToolButton *>(QLatin1String(f.nome))) {
            b->setIcon(frecciaMese(look.dayColor, look.iconSize, f.giro));
            b->setIconSize(QSize(look.iconSize, look.iconSize));
        }
    }
    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 8, 12, 0);
    corpo->addWidget(calendario);
    col->addLayout(corpo);
    auto *riga = new QHBoxLayout;
    riga->setContentsMargins(12, 0, 12, 0);
    riga->addStretch(1);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), pannello);
    annulla->setObjectName(QStringLiteral("date_range_cancel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), pannello);
    ok->setObjectName(QStringLiteral("date_range_ok"));
    ok->setEnabled(false);
    riga->addWidget(annulla);
    riga->addWidget(ok);
    col->addLayout(riga);

    // The click handler, the key filter and the OK handler each hold this pointer, and so see the
    // same picks.
    auto scelta = std::make_shared<Scelta>();
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    // look is captured by copy: the closure runs while the coroutine is suspended, when the
    // caller's object behind the reference may be gone.
    const auto scegli = [scelta, calendario, testo, ok, italiano, look](QDate giorno) {
        const Scelta prima = *scelta;
        // A pick after a complete range starts over: 10, 14, 20 gives 10, then 10-14, then 20
        // alone.
        if (!scelta->inizio || scelta->fine) {
            *scelta = Scelta{giorno, std::nullopt};
            testo->setText(QStringLiteral("Scegli l'ultimo giorno"));
        } else {
            QDate a = *scelta->inizio;
            QDate b = giorno;
            // Picking the 20th and then the 14th gives 14-20. The same day twice gives a range
            // with equal ends.
            if (b < a)
                std::swap(a, b);
            *scelta = Scelta{a, b};
            testo->setText(italiano.toString(a, QStringLiteral("d MMM yyyy")) +
                           QStringLiteral(" \u2013 ") +
                           italiano.toString(b, QStringLiteral("d MMM yyyy")));
        }
        evidenzia(calendario, prima, *scelta, look);
        ok->setEnabled(true);
    };
    QObject::connect(calendario, &QCalendarWidget::clicked, pannello, scegli);
    new TastiGiorno(calendario, scegli);
    // The month takes the keys as the dialog opens, its cursor on today (or
    // the nearest day allowed), with nothing picked yet.
    calendario->setSelectedDate(std::clamp(core::clock().today(), first, last));
    if (auto *vista = calendario->findChild<QAbstractItemView *>())
        pannello->setFocusProxy(vista);
    QObject::connect(annulla, &QPushButton::clicked, pannello,
                     [pannello] { closeOverlay(pannello); });
    QObject::connect(ok, &QPushButton::clicked, pannello, [pannello, scelta] {
        if (!scelta->inizio)
            return;
        const QDate a = *scelta->inizio;
        // One day picked is enough for OK: the 10th alone is sent as the 10th twice.
        const QDate b = scelta->fine.value_or(a);
        closeOverlay(pannello, QVariant::fromValue(QList<QDate>{a, b}));
    });
    const QVariant r = co_await showDialog(context, pannello);
    // A result that holds no list reads as an empty one, so the size test also covers Annulla,
    // which closes without a value.
    const QList<QDate> giorni = r.value<QList<QDate>>();
    if (giorni.size() != 2)
        co_return std::nullopt;
    co_return DateRange{giorni.at(0), giorni.at(1)};
}

} // namespace orv::ui
