/*
 * Decides whether a text may serve as a new company's name; it judges a trimmed copy and leaves
 * the argument as it is, blanks included.
 */
#include "amministrazione/nome_azienda.h"
#include "platform/core/text_direction.h"

namespace orv {

bool nomeAziendaAmmesso(const QString &nome) {
    const QString n = nome.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return false;
    if (n.compare(QLatin1String("TUTTE"), Qt::CaseInsensitive) == 0 ||
        n.compare(QLatin1String("TUTTE*"), Qt::CaseInsensitive) == 0)
        return false;
    // Directional marks are format characters, so the control category tested below does not catch
    // them.
    if (core::hasDirectionalControls(n))
        return false;
    for (const QChar c : n) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace orv
