#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// Nothing when the typed folder name is acceptable, else the message to show.
std::optional<QString> validaNomeCartella(const QString &nome, const QStringList &esistenti);

} // namespace orv
