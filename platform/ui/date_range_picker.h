#pragma once

#include "platform/ui/dialogs.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orv::ui {

struct DateRange {
    QDate first;
    QDate last;
};

// A dialog to pick a range of days between `first` and `last`: the first day
// tapped starts it, the next one ends it (one day alone is a range). Nothing
// is preselected. Gives nothing when cancelled or dismissed.
// Keys: "date_range_calendar", "date_range_text", "date_range_cancel", "date_range_ok".
// Drawn in `look`: the header and the picked days in its header and selected
// colours, the body and the buttons as the date picker's.
QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, QDate first, QDate last,
                                                          const DatePickerLook &look = {});

} // namespace orv::ui
