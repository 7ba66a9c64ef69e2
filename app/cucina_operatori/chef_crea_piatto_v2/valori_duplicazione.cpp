/*
 * Converts a stored dish into the texts and choices that prefill the form when it is duplicated.
 */
#include "cucina_operatori/chef_crea_piatto_v2/valori_duplicazione.h"

#include <QLocale>

#include <cmath>

namespace orv {

QString testoPrezzo(double prezzo) {
    // Fixed notation keeps a large whole price in plain digits: 1000000 gives "1000000". Both
    // branches write a decimal point whatever the locale, as leggiPrezzo expects.
    if (std::fmod(prezzo, 1.0) == 0.0)
        return QString::number(prezzo, 'f', 0);
    // The shortest round-trip text, never in exponent form.
    return QString::number(prezzo, 'g', QLocale::FloatingPointShortest);
}

std::optional<ValoriDuplicazione> valoriDuplicazione(const std::optional<App2MenuRecord> &piatto) {
    if (!piatto)
        return std::nullopt;
    ValoriDuplicazione v;
    v.nome = piatto->name();
    v.descrizione = piatto->ingredienti();
    // A dish without a price leaves the field empty rather than "0", so the form asks for one.
    v.prezzo = piatto->hasPrice() ? testoPrezzo(piatto->price()) : QString();
    // An empty text becomes none, so no chip is preselected; the same goes for the diet.
    if (!piatto->categoria().isEmpty())
        v.categoria = piatto->categoria();
    if (!piatto->abitudiniAlimentari().isEmpty())
        v.dieta = piatto->abitudiniAlimentari();
    v.allergeni = piatto->allergieLista();
    return v;
}

} // namespace orv
