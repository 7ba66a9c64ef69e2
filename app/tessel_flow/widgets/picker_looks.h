#pragma once

#include "platform/ui/dialogs.h"
#include "tessel_flow/theme/text_style.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orv {

// The application's look of the date picker: the header in `primary` with
// `info` text in the given style, the body in `secondaryBackground`, days in
// `primaryText`.
ui::DatePickerLook wrapInMaterialDatePickerTheme(const QWidget *context,
                                                 const TextStyle &headerTextStyle);

// The application's look of the time picker, with the given accent.
ui::TimePickerLook wrapInMaterialTimePickerTheme(const QWidget *context, const QColor &accent);

// The first and last days the calendars and the canteen's date chooser accept.
inline const QDate kFirstDay{1970, 1, 1};
inline const QDate kLastDay{2100, 1, 1};

// The canteen's date chooser: the standard date picker in the application's
// picker look, from kFirstDay to kLastDay at the given day; the chosen day at 00:00 local time, or
// nothing when dismissed.
QCoro::Task<std::optional<QDateTime>> scegliDataMenu(QWidget *context, QDateTime initial);

} // namespace orv
