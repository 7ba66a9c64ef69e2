#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One day of the month as the summary counts it.
struct GiornoRiepilogo {
    QString assenzaTipo;
    QString effettivoHM;
    // The day a night shift continued into: its midnight clock-in is not counted.
    bool notturno = false;
    std::optional<int> numTimb;
    QList<QDateTime> timbrature;
};

struct RiepilogoMese {
    int giorniLavorati = 0;
    int timbrature = 0;
    int giorniAssenza = 0;
    QString oreTotali;

    bool operator==(const RiepilogoMese &) const = default;
};

// Signed minutes of "[-|+]H:MM"; anything else gives 0. The minutes may pass 59.
int minutiDaHM(const QString &testo);

// The month's four figures; the hours as [-]HH:MM.
RiepilogoMese riepilogoMese(const QList<GiornoRiepilogo> &giorni);

} // namespace orv
