#pragma once

#include "backend/schema/app2_menu_record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// An existing dish in the form the dish form holds it.
struct ValoriDuplicazione {
    QString nome;
    QString descrizione;
    QString prezzo;
    std::optional<QString> categoria;
    std::optional<QString> dieta;
    QStringList allergeni;
};

// The price as the form shows it: whole prices without decimals ("5"), the
// others as the shortest text that reads back as the same number ("4.75").
QString testoPrezzo(double prezzo);

std::optional<ValoriDuplicazione> valoriDuplicazione(const std::optional<App2MenuRecord> &piatto);

} // namespace orv
