/*
 * Moves a leave's start and end along as its two pickers finish, storing picked days as midnight
 * in Rome and reading them back as Rome dates.
 */
#include "componenti_a/componenti/componenti_time/passi_date_ferie.h"

#include "platform/core/clock.h"

namespace orv {

namespace {

QDateTime mezzanotte(const QDate &giorno) {
    return QDateTime(giorno, QTime(0, 0), core::romeTimeZone());
}

} // namespace

QDate PassiDateFerie::aperturaFine(const QDate &oggi) const {
    return inizio ? core::romeDate(*inizio) : oggi;
}

QDate PassiDateFerie::primoGiornoFine() const {
    return inizio ? core::romeDate(*inizio) : QDate(2020, 1, 1);
}

void PassiDateFerie::dopoSceltaInizio(const std::optional<QDate> &scelto, const QDateTime &adesso) {
    if (scelto)
        inizio = mezzanotte(*scelto);
    else if (inizio)
        inizio = adesso;
    // Set without looking at the current step, so callers must check inizioSceglibile first: at
    // step 2 this would unlock the start again.
    passo = 1;
}

void PassiDateFerie::dopoSceltaFine(const std::optional<QDate> &scelto) {
    if (scelto)
        fine = mezzanotte(*scelto);
    else if (fine)
        fine = inizio;
    passo = 2;
}

} // namespace orv
