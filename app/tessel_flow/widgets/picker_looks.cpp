#include "tessel_flow/widgets/picker_looks.h"

#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

namespace orv {

namespace {

QColor withOpacity(QColor c, qreal opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

ui::DatePickerLook wrapInMaterialDatePickerTheme(const QWidget *context,
                                                 const TextStyle &headerTextStyle) {
    const auto theme = TesselFlowTheme::of(context);
    ui::DatePickerLook look;
    look.headerBackground = theme->primary();
    look.headerForeground = theme->info();
    look.headerFont = headerTextStyle.toFont();
    look.bodyBackground = theme->secondaryBackground();
    look.weekdayColor = theme->primaryText();
    TextStyle weekday;
    weekday.fontSize = 12;
    weekday.fontWeight = 500;
    look.weekdayFont = weekday.toFont();
    look.dayColor = theme->primaryText();
    look.selectedDayForeground = theme->info();
    look.selectedDayBackground = theme->primary();
    look.disabledDayColor = withOpacity(theme->primaryText(), 0.6);
    look.disabledColor = withOpacity(theme->primaryText(), 0.3);
    look.buttonText = theme->primaryText();
    look.buttonHoverOverlay = withOpacity(theme->primaryText(), 0.04);
    look.buttonPressOverlay = withOpacity(theme->primaryText(), 0.12);
    look.iconSize = 24;
    return look;
}

ui::TimePickerLook wrapInMaterialTimePickerTheme(const QWidget *context, const QColor &accent) {
    const auto theme = TesselFlowTheme::of(context);
    ui::TimePickerLook look;
    look.accent = accent;
    look.background = theme->secondaryBackground();
    look.text = theme->primaryText();
    look.selectedText = theme->info();
    look.buttonText = theme->primaryText();
    look.buttonHoverOverlay = withOpacity(theme->primaryText(), 0.04);
    look.buttonPressOverlay = withOpacity(theme->primaryText(), 0.12);
    look.periodBorder = theme->primaryText();
    look.iconSize = 24;
    return look;
}

QCoro::Task<std::optional<QDateTime>> scegliDataMenu(QWidget *context, QDateTime initial) {
    const QTimeZone rome = core::romeTimeZone();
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
