/*
 * Reads and writes the small texts around a people list: the number in a search text, the labels
 * and subtitles of a person, the initials, and the current month's period. The filtering and
 * ordering are templates in the header; of these, risultatiCercaPersonale relies on idCercato and
 * leaves the shown list alone when it finds no number.
 */
#include "components/elenco_aziende/liste_ereditate.h"

#include "components/accesso_menu/accesso_menu.h"
#include "tessel_flow/utils/date_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace orv {

QString etichettaOrdinamentoPersonale(OrdinamentoPersonale ordinamento) {
    return ordinamento == OrdinamentoPersonale::numeroId ? QStringLiteral("Numero ID")
                                                         : QStringLiteral("Cognome A→Z");
}

// Takes decimal or 0x-prefixed text with an optional sign: " +0x1F " gives 31, while "-5", "0" and
// "12a" give nothing.
std::optional<qint64> idCercato(const QString &testo) {
    QString t = testo.trimmed();
    bool negativo = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negativo = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    // A lone sign or a bare "0x" ends here.
    if (t.isEmpty())
        return std::nullopt;
    // toLongLong alone would accept a second sign, as in "+-5". The limit of 127 is needed because
    // isDigit also accepts digits of other scripts.
    for (const QChar c : t) {
        const bool cifra = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                      : (c.isDigit() || (c.toLower() >= QLatin1Char('a') &&
                                                         c.toLower() <= QLatin1Char('f')));
        if (!cifra || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 valore = t.toLongLong(&ok, base);
    // `ok` is false when the number does not fit into 64 bits.
    if (!ok || negativo || valore <= 0)
        return std::nullopt;
    return valore;
}

QString idPersonaEtichettato(std::optional<qint64> numero) {
    if (!numero || *numero <= 0)
        return QString();
    return QStringLiteral("ID ") + QString::number(*numero);
}

QString sottotitoloPersona(const QString &secondoTesto, qint64 grado, std::optional<qint64> numero,
                           const QString &livelloGestione) {
    QStringList parti;
    const QString id = idPersonaEtichettato(numero);
    if (!id.isEmpty())
        parti << id;
    if (!secondoTesto.trimmed().isEmpty())
        parti << secondoTesto.trimmed();
    // The role is added unconditionally, so it stands alone when both the number and the second
    // text are missing.
    parti << ruoloLeggibile(grado, livelloGestione);
    return parti.join(QStringLiteral(" · "));
}

QString superioriPersona(qint64 grado, const QString &nomeQuadro, bool saltaGrado,
                         const QString &nomeCapoReparto) {
    QStringList parti;
    const bool capo = !nomeCapoReparto.trimmed().isEmpty();
    if (capo)
        parti << QStringLiteral("Capo reparto: ") + nomeCapoReparto;
    if (!nomeQuadro.trimmed().isEmpty())
        parti << QStringLiteral("Quadro: ") + nomeQuadro;
    QString out = parti.join(QStringLiteral(" · "));
    // The note needs a named department head, so it never stands without the "Capo reparto" part.
    if (grado == 1 && saltaGrado && capo)
        out += QStringLiteral(" · salta il capo reparto");
    return out;
}

QString inizialiNome(const QString &nomeCompleto) {
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    const QStringList parole = nomeCompleto.trimmed().split(spazi, Qt::SkipEmptyParts);
    QString out;
    for (const QString &p : parole) {
        // Words starting with a digit or sign are passed over: "3 alfa beta gamma" gives "AB".
        if (!p.at(0).isLetter())
            continue;
        out += p.left(1).toUpper();
        // Capitalising one letter can yield two characters ("ß" becomes "SS"), hence at least 2
        // and not exactly 2.
        if (out.size() >= 2)
            break;
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

Periodo periodoMeseCorrente(const QDateTime &data) {
    // The day is taken on the company's clock before the month is cut: 31 March 22:30 UTC is
    // already 1 April in Rome, so start and end are both 1 April.
    const QDate giorno = localValues(data).date();
    return Periodo{romeDateTime(QDate(giorno.year(), giorno.month(), 1), QTime(0, 0)),
                   romeDateTime(giorno, QTime(0, 0))};
}

} // namespace orv
