#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

namespace orv {

// The order of a people list.
enum class OrdinamentoPersonale { numeroId, cognome };
QString etichettaOrdinamentoPersonale(OrdinamentoPersonale ordinamento);

// How a people list reads a person; the caller supplies the accessors.
template <typename P> struct AccessoriPersona {
    std::function<QString(const P &)> azienda;
    std::function<QString(const P &)> cognome;
    std::function<QString(const P &)> nome;
    std::function<qint64(const P &)> numero;
};

// Kept to one company (trimmed, exact; an empty one keeps the persons without
// a company) when one is given, then ordered; equal persons keep their order.
template <typename P>
QList<P> personaleFiltratoEOrdinato(const QList<P> &persone, OrdinamentoPersonale ordinamento,
                                    const AccessoriPersona<P> &a,
                                    const std::optional<QString> &aziendaDaTenere = std::nullopt) {
    QList<P> tenute;
    if (aziendaDaTenere) {
        const QString tenere = aziendaDaTenere->trimmed();
        for (const P &p : persone) {
            if (a.azienda(p).trimmed() == tenere)
                tenute << p;
        }
    } else {
        tenute = persone;
    }
    // Each person's keys are read once: a company's thousands of people would
    // otherwise read and lower them at every comparison.
    struct Chiavi {
        QString prima;
        QString seconda;
        qint64 numero = 0;
        qsizetype posto = 0;
    };
    const auto chiave = [](const QString &t) { return t.trimmed().toLower(); };
    QList<Chiavi> chiavi;
    chiavi.reserve(tenute.size());
    for (qsizetype i = 0; i < tenute.size(); ++i) {
        const P &p = tenute[i];
        if (ordinamento == OrdinamentoPersonale::numeroId)
            chiavi.append({chiave(a.azienda(p)), QString(), a.numero(p), i});
        else
            chiavi.append({chiave(a.cognome(p)), chiave(a.nome(p)), 0, i});
    }
    if (ordinamento == OrdinamentoPersonale::numeroId) {
        std::stable_sort(chiavi.begin(), chiavi.end(), [](const Chiavi &x, const Chiavi &y) {
            const int c = x.prima.compare(y.prima);
            if (c != 0)
                return c < 0;
            const bool px = x.numero > 0;
            const bool py = y.numero > 0;
            if (px != py)
                return px;
            return x.numero < y.numero;
        });
    } else {
        std::stable_sort(chiavi.begin(), chiavi.end(), [](const Chiavi &x, const Chiavi &y) {
            const int c = x.prima.compare(y.prima);
            if (c != 0)
                return c < 0;
            return x.seconda.compare(y.seconda) < 0;
        });
    }
    QList<P> out;
    out.reserve(tenute.size());
    for (const Chiavi &c : std::as_const(chiavi))
        out << tenute[c.posto];
    return out;
}

// The employee number a search text asks for (a whole number above 0).
std::optional<qint64> idCercato(const QString &testo);

// The persons with the searched number (from the whole list) first, then the
// shown ones without that number; the shown ones unchanged otherwise.
template <typename P>
QList<P> risultatiCercaPersonale(const QList<P> &tutte, const QString &testo,
                                 const QList<P> &mostrate,
                                 const std::function<qint64(const P &)> &numeroDi) {
    const std::optional<qint64> id = idCercato(testo);
    if (!id)
        return mostrate;
    QList<P> trovate;
    for (const P &p : tutte) {
        if (numeroDi(p) == *id)
            trovate << p;
    }
    if (trovate.isEmpty())
        return mostrate;
    for (const P &p : mostrate) {
        if (numeroDi(p) != *id)
            trovate << p;
    }
    return trovate;
}

// The companies present, trimmed, once each, sorted ignoring letter case.
template <typename P>
QStringList aziendeDelPersonale(const std::function<QString(const P &)> &aziendaDi,
                                const QList<P> &persone) {
    QStringList out;
    for (const P &p : persone) {
        const QString a = aziendaDi(p).trimmed();
        if (!a.isEmpty() && !out.contains(a))
            out << a;
    }
    std::stable_sort(out.begin(), out.end(), [](const QString &x, const QString &y) {
        return x.compare(y, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// "ID " and the number when above 0, else "".
QString idPersonaEtichettato(std::optional<qint64> numero);
// The number label, the second text and the readable role, joined by " · ".
QString sottotitoloPersona(const QString &secondoTesto, qint64 grado, std::optional<qint64> numero,
                           const QString &livelloGestione);
// "Capo reparto: …" and "Quadro: …", joined by " · ".
QString superioriPersona(qint64 grado, const QString &nomeQuadro, bool saltaGrado,
                         const QString &nomeCapoReparto);
// One or two initials in capitals, "?" when no word begins with a letter.
QString inizialiNome(const QString &nomeCompleto);

struct Periodo {
    QDateTime inizio;
    QDateTime fine;
    bool operator==(const Periodo &) const = default;
};
// From the first of the date's month to the date's own day, at midnight, on
// the company's clock (Europe/Rome).
Periodo periodoMeseCorrente(const QDateTime &data);

} // namespace orv
