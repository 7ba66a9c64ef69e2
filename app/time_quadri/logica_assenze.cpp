#include "time_quadri/logica_assenze.h"

#include <QHash>

namespace orv {

std::optional<QString> etichettaSottocategoriaAssenza(const QString &chiave) {
    static const QHash<QString, QString> etichette = {
        {QStringLiteral("malattia"), QStringLiteral("Malattia")},
        {QStringLiteral("lutto"), QStringLiteral("Lutto Familiare")},
        {QStringLiteral("donazione_sangue"), QStringLiteral("Donazione sangue")},
        {QStringLiteral("infortunio"), QStringLiteral("Infortunio sul lavoro")},
        {QStringLiteral("permessi_elettorali"), QStringLiteral("Permessi elettorali")},
        {QStringLiteral("legge_104"), QStringLiteral("Legge 104/92")},
        {QStringLiteral("congedo_parentale"), QStringLiteral("Congedo parentale")},
    };
    const auto it = etichette.constFind(chiave);
    if (it == etichette.cend())
        return std::nullopt;
    return *it;
}

} // namespace orv
