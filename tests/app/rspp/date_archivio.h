#pragma once

#include "platform/core/clock.h"

#include <QDateTime>

namespace orv::test {

// A wall-clock moment in Europe/Rome.
inline QDateTime roma(int anno, int mese, int giorno, int ora = 12, int minuto = 0) {
    return QDateTime(QDate(anno, mese, giorno), QTime(ora, minuto), core::romeTimeZone());
}

// The same moment as the database gives it back (UTC).
inline QDateTime romaUtc(int anno, int mese, int giorno, int ora = 12, int minuto = 0) {
    return roma(anno, mese, giorno, ora, minuto).toUTC();
}

} // namespace orv::test
