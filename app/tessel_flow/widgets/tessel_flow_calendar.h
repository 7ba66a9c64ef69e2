#pragma once

#include "tessel_flow/theme/text_style.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/widgets/picker_looks.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orv {

// The same calendar day at 23:59:00, both read on the company clock (Europe/Rome).
QDateTime endOfDay(const QDateTime &day);

using DateChooser = std::function<QCoro::Task<std::optional<QDateTime>>(QWidget *, QDateTime)>;

// The week strip of the canteen pages: one week under a header with the
// month, "Oggi", a date chooser and week arrows. Days are "day_yyyy-MM-dd";
// the header's controls are "calendar_title", "calendar_today",
// "calendar_pick", "calendar_prev_week" and "calendar_next_week".
class TesselFlowCalendar : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        bool weekFormat = true;
        bool weekStartsMonday = true;
        QColor color = QColor(0, 0, 0);
        std::function<void(const DateTimeRange &)> onChange;
        QColor iconColor = QColor(0, 0, 0);
        TextStyle dateStyle;
        TextStyle dayOfWeekStyle;
        TextStyle inactiveDateStyle;
        TextStyle selectedDateStyle;
        TextStyle titleStyle;
        qreal rowHeight = 48;
        bool multiDay = false;
        std::function<void(const QSet<QDate> &)> onMultiDayChanged;
        DateChooser dateChooser;
        bool showTodayButton = true;
        bool showCalendarIcon = true;
    };

    explicit TesselFlowCalendar(Settings settings, QWidget *parent = nullptr);

    QDateTime focusedDay() const { return m_focusedDay; }
    QDateTime selectedDay() const { return m_selectedDay; }
    DateTimeRange selectedRange() const { return m_selectedRange; }
    QSet<QDate> giorniSelezionati() const { return m_giorniSelezionati; }

    // The seven days on show, first to last.
    QList<QDate> shownWeek() const;
    QAbstractButton *dayButton(const QDate &day) const;
    bool isDrawnChosen(const QDate &day) const;
    QString title() const;

    void setSelectedDay(const QDateTime &day);
    // Shows the week that holds `date`; the chosen day stays.
    void setFocusedDate(const QDate &date);
    // The week arrows: one calendar week back or forward.
    void previousWeek();
    void nextWeek();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notificaGiorniSelezionati();
    void toggleGiornoSelezione(const QDate &day);
    void aggiungiGiornoSelezione(const QDate &day);
    void vaiAlGiorno(const QDateTime &day);
    QCoro::Task<void> saltaAGiornoScelto();
    void dayTapped(const QDate &day);
    void stepWeeks(int weeks);
    void rebuildWeek();
    QDateTime now() const;

    Settings m_settings;
    QDateTime m_focusedDay;
    QDateTime m_selectedDay;
    DateTimeRange m_selectedRange;
    QSet<QDate> m_giorniSelezionati;
    QLabel *m_title = nullptr;
    QList<QLabel *> m_weekdayLabels;
    QList<QAbstractButton *> m_days;
    QWidget *m_grid = nullptr;
    bool m_shownOnce = false;
    QPoint m_pressAt;
};

} // namespace orv
