/*
 * Derives the date and time picker looks from the theme found at a widget, and runs a date dialog
 * with the first of them, turning the awaited day into midnight in Rome.
 */
#include "tessel_flow/widgets/picker_looks.h"

#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/theme/theme_look.h"

namespace orv {

ui::DatePickerLook wrapInMaterialDatePickerTheme(const QWidget *context,
                                                 const TextStyle &headerTextStyle) {
    return aspettoDataTema(*TesselFlowTheme::of(context), headerTextStyle);
}

ui::TimePickerLook wrapInMaterialTimePickerTheme(const QWidget *context, const QColor &accent) {
    return aspettoOraTema(*TesselFlowTheme::of(context), accent);
}

QCoro::Task<std::optional<QDateTime>> scegliDataMenu(QWidget *context, QDateTime initial) {
    const QTimeZone rome = core::romeTimeZone();
    // The day is read in Rome time: 23:30 UTC on 1 June opens the picker at 2 June. An invalid
    // moment falls back to today.
    const QDate start = initial.isValid() ? initial.toTimeZone(rome).date() : core::clock().today();
    const ui::DatePickerLook look =
        wrapInMaterialDatePickerTheme(context, TesselFlowTheme::of(context)->headlineLarge());
    const std::optional<QDate> picked =
        co_await ui::showDatePicker(context, start, kFirstDay, kLastDay, look);
    if (!picked)
        co_return std::nullopt;
    co_return QDateTime(*picked, QTime(0, 0), rome);
}

} // namespace orv
