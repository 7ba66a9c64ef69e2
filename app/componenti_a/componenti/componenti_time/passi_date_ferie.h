#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// The two-step choice of a leave's first and last day: the start picker, then
// the end picker, after which the start can no longer change.
namespace orv {

struct PassiDateFerie {
    // 0: no picker used yet; 1: the start picker was used; 2: the end picker was used.
    int passo = 0;
    std::optional<QDateTime> inizio;
    std::optional<QDateTime> fine;

    bool inizioSceglibile() const { return passo != 2; }
    bool fineSceglibile() const { return passo != 0; }
    bool completa() const { return inizio && fine; }

    // The end picker opens on the start (today without one) and goes no earlier than it
    // (1 January 2020 without one).
    QDate aperturaFine(const QDate &oggi) const;
    QDate primoGiornoFine() const;

    // A picked day becomes the start at Rome's midnight; a cancelled picker puts
    // `adesso` in place of a start already chosen.
    void dopoSceltaInizio(const std::optional<QDate> &scelto, const QDateTime &adesso);
    // A picked day becomes the end at Rome's midnight; a cancelled picker makes an
    // end already chosen equal to the start.
    void dopoSceltaFine(const std::optional<QDate> &scelto);
};

} // namespace orv
