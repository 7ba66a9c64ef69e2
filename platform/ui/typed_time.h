#pragma once

#include <QString>
#include <QTime>

#include <optional>

class QTimeEdit;

namespace orv::ui {

// Whether `typed` can still grow into a time: up to four digits, or one or
// two digits, a ':' or '.' and up to two more.
bool couldBeTypedTime(const QString &typed);

// The time of day a user typed: "1530", "15:30", "15.30", "930", "9:30",
// "9" or "15" (whole hours). Nothing when it is not a time of day.
std::optional<QTime> parseTypedTime(const QString &typed);

// Lets the field take a time typed in one go ("1530", "15:30", "9" then
// "30"), as well as its arrows: every key typed shows the time typed so far
// when it is one within the field's range; one outside it is refused and the
// field keeps its time. Any other key, a change from elsewhere or a new
// focus starts over. Typed into a field whose minutes are selected, digits
// change the minutes only, as before.
void acceptTypedTimes(QTimeEdit *field);

} // namespace orv::ui
