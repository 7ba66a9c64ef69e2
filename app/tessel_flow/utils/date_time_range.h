#pragma once

#include <QDateTime>
#include <QMetaType>

namespace orv {

// A start and an end moment: a page parameter of the date-range kind, and the
// day the week calendar reports.
struct DateTimeRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const DateTimeRange &) const = default;
};

} // namespace orv

Q_DECLARE_METATYPE(orv::DateTimeRange)
