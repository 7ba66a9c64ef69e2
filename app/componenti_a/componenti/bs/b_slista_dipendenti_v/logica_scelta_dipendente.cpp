/*
 * Builds the rows and texts of the employee picker from plain values, without touching a widget.
 * People are sorted first and then narrowed by the search, so the matches keep the chosen order.
 * The name joiner serves both the card text and the matching.
 */
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/logica_scelta_dipendente.h"

namespace orv {

namespace {
// The outer trim removes the joining space when one part is blank: a surname "Rossi" with no name
// gives "Rossi", and two blanks give an empty text.
QString unisci(const QString &a, const QString &b) {
    return (a.trimmed() + QLatin1Char(' ') + b.trimmed()).trimmed();
}
} // namespace

QString PersonaScelta::nomeCognome() const {
    return unisci(nome, cognome);
}
QString PersonaScelta::cognomeNome() const {
    return unisci(cognome, nome);
}

QList<PersonaScelta> personeDaMostrare(OrdinamentoPersonale ordinamento, const QString &ricerca,
                                       const QList<PersonaScelta> &persone) {
    // The accessors go by position, and the first three all return QString, so a swap is easy to
    // miss.
    const AccessoriPersona<PersonaScelta> a{
        [](const PersonaScelta &) { return QString(); },
        [](const PersonaScelta &p) { return p.cognome; },
        [](const PersonaScelta &p) { return p.nome; },
        [](const PersonaScelta &p) { return p.numero; },
    };
    const QList<PersonaScelta> ordinate = personaleFiltratoEOrdinato(persone, ordinamento, a);
    const QString chiave = ricerca.trimmed().toLower();
    if (chiave.isEmpty())
        return ordinate;
    QList<PersonaScelta> tenute;
    for (const PersonaScelta &p : ordinate) {
        // Both orders are tried so that a search running across the two names still matches:
        // "rossi ma" is found only with the surname first.
        if (p.nomeCognome().toLower().contains(chiave) ||
            p.cognomeNome().toLower().contains(chiave))
            tenute << p;
    }
    // The full sorted list goes along with the name matches, because a search by number must also
    // reach people whose name does not match.
    return risultatiCercaPersonale<PersonaScelta>(ordinate, ricerca, tenute,
                                                  [](const PersonaScelta &p) { return p.numero; });
}

QString contatorePersone(int mostrate, bool ricercaAttiva) {
    if (mostrate <= 0)
        return ricercaAttiva ? QStringLiteral("Nessuno con questo nome o ID")
                             : QStringLiteral("Nessuno");
    if (mostrate == 1)
        return QStringLiteral("1 persona");
    return QString::number(mostrate) + QStringLiteral(" persone");
}

QString sottotitoloPersonaScelta(const PersonaScelta &p) {
    QStringList parti;
    if (!p.quadro.trimmed().isEmpty())
        parti << QStringLiteral("Quadro ") + p.quadro.trimmed();
    if (!p.superiore.trimmed().isEmpty())
        parti << QStringLiteral("Capo reparto ") + p.superiore.trimmed();
    return parti.join(QStringLiteral(" · "));
}

} // namespace orv
