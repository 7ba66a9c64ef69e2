/*
 * Checks typed text against one pattern and turns the outcome into a field message, or nothing
 * when the text is acceptable. Emptiness is tested before the pattern, since an empty text fails
 * both and has its own message.
 */
#include "utente_profilo/validazione_email.h"

#include <QRegularExpression>

namespace orv {

namespace {

// The pattern is built on the first call and reused afterwards.
const QRegularExpression &modello() {
    // Built from the pieces of the grammar so each can be read on its own.
    static const QRegularExpression re = [] {
        const QString atomo = QStringLiteral("[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+");
        const QString coppia = QStringLiteral("\\\\[\\x{01}-\\x{09}\\x{0b}\\x{0c}\\x{0e}-\\x{7f}]");
        const QString citato =
            QStringLiteral("\"(?:[\\x{01}-\\x{08}\\x{0b}\\x{0c}\\x{0e}-\\x{1f}\\x{21}"
                           "\\x{23}-\\x{5b}\\x{5d}-\\x{7f}]|%1)*\"")
                .arg(coppia);
        // Dots may only separate atoms: a.b passes, .a and a..b fail.
        const QString locale = QStringLiteral("(?:%1(?:\\.%1)*|%2)").arg(atomo, citato);
        const QString etichetta = QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?");
        // At least one dot is required, so a@b fails.
        const QString nome = QStringLiteral("(?:%1\\.)+%1").arg(etichetta);
        // Matches 0 to 255 without leading zeros.
        const QString ottetto = QStringLiteral("(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
        const QString generale =
            QStringLiteral("[A-Za-z0-9-]*[A-Za-z0-9]:(?:[\\x{01}-\\x{08}\\x{0b}\\x{0c}"
                           "\\x{0e}-\\x{1f}\\x{21}-\\x{7f}]|%1)+")
                .arg(coppia);
        const QString letterale =
            QStringLiteral("\\[(?:%1\\.){3}(?:%1|%2)\\]").arg(ottetto, generale);
        // Unlike $, \z doesn't tolerate a final newline.
        return QRegularExpression(
            QStringLiteral("\\A%1@(?:%2|%3)\\z").arg(locale, nome, letterale));
    }();
    return re;
}

} // namespace

bool indirizzoEmailValido(const QString &testo) {
    return modello().match(testo).hasMatch();
}

std::optional<QString> messaggioCampoEmail(const QString &testo) {
    if (testo.isEmpty())
        return QStringLiteral("Campo Obbligatorio");
    if (!indirizzoEmailValido(testo))
        return QStringLiteral("Indirizzo non valido");
    return std::nullopt;
}

std::optional<QString> messaggioEmailAccount(const QString &testo) {
    if (testo.isEmpty())
        return QStringLiteral("Scrivi la tua Email");
    if (!indirizzoEmailValido(testo))
        return QStringLiteral("Has to be a valid email address.");
    return std::nullopt;
}

// A single space counts as filled.
std::optional<QString> messaggioCampoObbligatorio(const QString &testo) {
    if (testo.isEmpty())
        return QStringLiteral("Campo Obbligatorio");
    return std::nullopt;
}

} // namespace orv
