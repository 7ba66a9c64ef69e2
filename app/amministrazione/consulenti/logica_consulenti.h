#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The rules on safety-role assignments (RSPP, company doctor, RLS) that need
// no window: reading the server's values, day texts and summaries.
namespace orv {

// One safety-role assignment as the server lists it.
struct Incarico {
    // The value's text form, trimmed; none for a missing value or a blank text.
    static std::optional<QString> _testo(const QVariant &valore);
};

// The label of a figure code; an unknown code is returned unchanged.
QString etichettaFigura(const QString &codice);

// The calendar day of a day text "year-month-day" (whole numbers, any
// width); out-of-range months and days roll over as calendar arithmetic does.
// None for a missing or empty text, a text that is not three parts, or a part
// that is not a whole number.
std::optional<QDate> _giorno(const std::optional<QString> &testo);

// A day text shown as "dd/MM/yyyy", or "—" when it does not read as a day.
QString giornoIt(const std::optional<QString> &testo);

// One line summarising a person's safety roles, from the person's record:
// each figure with its companies, then "fino al <day>" when `incaricoAl` is
// set; "—" when the person holds no figure.
QString riassuntoIncarichi(const QStringList &aziendeGestiteRspp,
                           const QStringList &aziendeSeguiteMedico,
                           const QStringList &figureEsterne, const QString &incaricoAl,
                           bool isRspp);

} // namespace orv
