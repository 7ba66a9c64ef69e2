/*
 * Checks a typed folder name in three steps, blank, reserved and already taken, and stops at the
 * first that fails.
 */
#include "rspp/nome_cartella.h"

namespace orv {

std::optional<QString> validaNomeCartella(const QString &nome, const QStringList &esistenti) {
    const QString pulito = nome.trimmed();
    if (pulito.isEmpty())
        return QStringLiteral("Dai un nome alla cartella");
    const QString maiuscolo = pulito.toUpper();
    // "TUTTE*" is also how the scope means every company.
    if (maiuscolo == QLatin1String("TUTTE*") || maiuscolo == QLatin1String("SENZA CARTELLA"))
        return QStringLiteral("\"%1\" è un nome riservato").arg(pulito);
    // Case and outer spaces do not count on either side: " Nord " clashes with "NORD", while "Nord
    // 1" passes.
    const QString minuscolo = pulito.toLower();
    for (const QString &e : esistenti)
        if (e.trimmed().toLower() == minuscolo)
            return QStringLiteral("Esiste già una cartella \"%1\"").arg(pulito);
    return std::nullopt;
}

} // namespace orv
