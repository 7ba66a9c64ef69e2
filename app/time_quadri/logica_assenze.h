#pragma once

#include <QString>

#include <optional>

namespace orv {

// The readable label of an absence sub-category key; none for any other key.
std::optional<QString> etichettaSottocategoriaAssenza(const QString &chiave);

} // namespace orv
