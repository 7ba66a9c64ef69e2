#pragma once

#include "backend/schema/users_record.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

// What the hours block of an employee's personal hours holds while it is
// edited. A field is none until its row was first shown.
struct CampiOrariPersonali {
    QString ore;
    std::optional<QString> snapPausa;
    std::optional<QString> pausaMaxMinuti;
    std::optional<QDateTime> inizioGiornata;
    std::optional<QDateTime> fineGiornata; // the stored end, as shown
    std::optional<QDateTime> inizioPausa;
    std::optional<QDateTime> finePausa;
    std::optional<bool> pausaPranzo;
    std::optional<bool> pausaMax;
};

// Text in the hours field that is no number of hours ("" is none, not wrong).
bool oreGiornaliereNonValide(const QString &ore);

// The end of the day from the values being edited, falling back on the
// account as read when the panel opened: its start, its hours (0 when it has
// none), its cap switch and minutes.
std::optional<QDateTime> fineCalcolataPersonale(const CampiOrariPersonali &campi,
                                                const std::optional<UsersRecord> &letto);

// The update of "MODIFICA": only the keys that have a value, so an empty or
// unreadable field keeps what is stored. The tolerance and cap are written
// even while their rows are hidden.
db::Map mappaOrariPersonali(const CampiOrariPersonali &campi,
                            const std::optional<UsersRecord> &letto, const QDateTime &adesso);

} // namespace orv
