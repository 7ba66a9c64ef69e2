#pragma once

#include "platform/db/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The meal units of a category (exact, case-sensitive): "Antipasto" and
// "Contorno" 15, "Dolce" 20, "Bevande" 0, "Piatto Unico" 45, anything else 35.
int _numeroUnitaPerCategoria(const std::optional<QString> &categoria);

// A price as typed: digits with an optional point and decimals, an optional
// sign and exponent, blanks around ignored. A comma, a currency sign, a
// thousands separator or an empty text give none.
std::optional<double> leggiPrezzo(const QString &testo);

// The highest price of a dish, in euro: far below where the sums of a cart
// start losing cents.
inline constexpr double kPrezzoMassimo = 10000;

// Why a price as typed cannot be written: unreadable, negative or above
// `kPrezzoMassimo`; none when it can. A dish kept above the ceiling may keep
// its price: `prezzoAttuale`, when given, is taken as it is.
std::optional<QString> errorePrezzo(const QString &testo,
                                    std::optional<double> prezzoAttuale = std::nullopt);

// The fields of a new dish of `app2Menu` for the day; none when the price
// cannot be written (`errorePrezzo`; nothing is built then). No `categoria` and no
// `abitudiniAlimentari` when they are none; `allergieLista` always, null
// without a list.
std::optional<db::Map> campiProdotto(const QDateTime &giorno, const QString &nome,
                                     const QString &descrizione, const QString &prezzo,
                                     const std::optional<QString> &categoria,
                                     const std::optional<QString> &dieta,
                                     const std::optional<QStringList> &allergeni,
                                     const QString &cucina);

} // namespace orv
