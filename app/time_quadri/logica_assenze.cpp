/*
 * Groups, orders, filters and labels absence rows, and works out which employees an address may
 * see. The functions keep no state between calls and take the current moment as an argument.
 * Moments become calendar days in the Rome time zone before they are compared as days, while rows
 * built here store their days as midnights in that same zone. Uncovered days first become rows
 * through the grouping step, after which they can be sorted and filtered together with other rows.
 */
#include "time_quadri/logica_assenze.h"

#include "platform/core/clock.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace orv {

namespace {

QDate giornoDi(const QDateTime &t) {
    return core::romeDate(t);
}

QString normalizzata(const QString &email) {
    return email.trimmed().toLower();
}

// Qt numbers the weekdays from Monday as 1 to Sunday as 7, so this accepts Monday to Friday.
// Public holidays are not known here and count as working days.
bool lavorativo(const QDate &d) {
    return d.dayOfWeek() < Qt::Saturday;
}

// `primo` supplies only the employee's number and name; the period comes from `da` and `a`. The
// row's `id` stays unset, since no request stands behind it.
RigaAssenza rigaNonGiustificata(const GiornoScoperto &primo, const QDate &da, const QDate &a) {
    RigaAssenza r;
    r.idUtente = primo.idUtente;
    r.nome = primo.nome;
    r.tipo = kNonGiustificata;
    r.inizio = mezzanotte(da);
    r.fine = mezzanotte(a);
    return r;
}

} // namespace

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

QDateTime mezzanotte(const QDate &giorno) {
    return QDateTime(giorno, QTime(0, 0), core::romeTimeZone());
}

bool RigaAssenza::inCorsoIl(const QDateTime &momento) const {
    const QDate d = giornoDi(momento);
    return d >= giornoDi(inizio) && d <= giornoDi(fine);
}

QList<RigaAssenza> raggruppaNonGiustificati(const QList<GiornoScoperto> &giorni) {
    // A QHash has no dependable iteration order, so this list remembers the order in which the
    // employees first appear.
    QList<qint64> ordine;
    QHash<qint64, QList<GiornoScoperto>> gruppi;
    for (const GiornoScoperto &g : giorni) {
        if (!gruppi.contains(g.idUtente))
            ordine.append(g.idUtente);
        gruppi[g.idUtente].append(g);
    }
    QList<RigaAssenza> righe;
    for (const qint64 id : ordine) {
        QList<GiornoScoperto> gruppo = gruppi.value(id);
        std::stable_sort(
            gruppo.begin(), gruppo.end(),
            [](const GiornoScoperto &a, const GiornoScoperto &b) { return a.giorno < b.giorno; });
        const GiornoScoperto &primo = gruppo.first();
        QDate inizio = giornoDi(primo.giorno);
        QDate fine = inizio;
        for (qsizetype i = 1; i < gruppo.size(); ++i) {
            const QDate d = giornoDi(gruppo.at(i).giorno);
            // Calendar steps: a working day in between ends the run.
            for (QDate passo = fine.addDays(1); passo < d; passo = passo.addDays(1)) {
                if (lavorativo(passo)) {
                    righe.append(rigaNonGiustificata(primo, inizio, fine));
                    inizio = d;
                    break;
                }
            }
            fine = d;
        }
        // The loop closes a run only on meeting a later one, so the last run is still open here.
        righe.append(rigaNonGiustificata(primo, inizio, fine));
    }
    return righe;
}

QList<RigaAssenza> ordinaRighe(QList<RigaAssenza> righe, const QDateTime &adesso) {
    // Each row's keys worked out once: "ongoing" takes time-zone conversions,
    // which a comparison of thousands of rows would repeat tens of thousands of times.
    struct Chiave {
        bool inCorso;
        QDateTime inizio;
        qsizetype indice;
    };
    std::vector<Chiave> chiavi;
    chiavi.reserve(std::size_t(righe.size()));
    for (qsizetype i = 0; i < righe.size(); ++i)
        chiavi.push_back({righe[i].inCorsoIl(adesso), righe[i].inizio, i});
    std::stable_sort(chiavi.begin(), chiavi.end(), [](const Chiave &a, const Chiave &b) {
        if (a.inCorso != b.inCorso)
            return a.inCorso;
        return a.inizio > b.inizio;
    });
    QList<RigaAssenza> ordinate;
    ordinate.reserve(righe.size());
    // Each index occurs once among the keys, so every row is moved out exactly once.
    for (const Chiave &c : chiavi)
        ordinate.append(std::move(righe[c.indice]));
    return ordinate;
}

QList<RigaAssenza> filtra(const QList<RigaAssenza> &righe, const QString &nome,
                          const QString &tipo) {
    // An empty criterion lets every row through, and a name of spaces alone counts as empty after
    // trimming.
    const QString cerca = nome.trimmed().toLower();
    QList<RigaAssenza> out;
    for (const RigaAssenza &r : righe) {
        if (!tipo.isEmpty() && r.tipo != tipo)
            continue;
        if (!cerca.isEmpty() && !r.nome.toLower().contains(cerca))
            continue;
        out.append(r);
    }
    return out;
}

QString periodoBreve(const QDateTime &inizio, const QDateTime &fine) {
    const QDate da = giornoDi(inizio);
    const QDate a = giornoDi(fine);
    const QString formato = QStringLiteral("dd/MM");
    if (da == a)
        return da.toString(formato);
    return da.toString(formato) + QStringLiteral(" → ") + a.toString(formato);
}

QList<QDate> giorniDellaRiga(const RigaAssenza &riga) {
    QList<QDate> giorni;
    const QDate fine = giornoDi(riga.fine);
    // Adding days to an invalid date gives an invalid date again, so without the validity test an
    // invalid start could loop forever. A last day before the first gives an empty list.
    for (QDate d = giornoDi(riga.inizio); d.isValid() && d <= fine; d = d.addDays(1))
        giorni.append(d);
    return giorni;
}

QStringList elencoAziendeGruppo(const QString &azienda, const QStringList &gruppo) {
    QStringList out;
    // The own company goes in first, so it leads the result and a repeat of it in the group is
    // dropped.
    QStringList tutte{azienda};
    tutte += gruppo;
    for (const QString &voce : tutte) {
        const QString nome = voce.trimmed();
        if (nome.isEmpty() || nome == QLatin1String("TUTTE") || out.contains(nome))
            continue;
        out.append(nome);
    }
    return out.size() < 2 ? QStringList() : out;
}

QSet<qint64> sottopostiDi(const QList<UtenteGerarchia> &utenti, const QString &email) {
    const QString mia = normalizzata(email);
    QSet<qint64> visibili;
    // Without this exit an empty address would match every user who has no address of their own.
    if (mia.isEmpty())
        return visibili;
    // Maps each superior's or manager's address to the indexes of the users directly below, so the
    // walk needn't scan all users at each step.
    QHash<QString, QList<qsizetype>> sotto;
    for (qsizetype i = 0; i < utenti.size(); ++i) {
        const UtenteGerarchia &u = utenti.at(i);
        const QString sup = normalizzata(u.superioreEmail);
        const QString quadro = normalizzata(u.quadroEmail);
        if (!sup.isEmpty())
            sotto[sup].append(i);
        // When one person is both superior and manager, the user is listed under them once.
        if (!quadro.isEmpty() && quadro != sup)
            sotto[quadro].append(i);
        if (normalizzata(u.email) == mia && u.numeroID > 0)
            visibili.insert(u.numeroID);
    }
    QStringList daVisitare{mia};
    // Addresses already queued are not queued again, so the walk ends even when two people are
    // each other's superior.
    QSet<QString> visti{mia};
    while (!daVisitare.isEmpty()) {
        const QString capo = daVisitare.takeLast();
        for (const qsizetype i : sotto.value(capo)) {
            const UtenteGerarchia &u = utenti.at(i);
            // A user without an address still counts as visible, but nobody can be looked up below
            // them.
            if (u.numeroID > 0)
                visibili.insert(u.numeroID);
            const QString e = normalizzata(u.email);
            if (!e.isEmpty() && !visti.contains(e)) {
                visti.insert(e);
                daVisitare.append(e);
            }
        }
    }
    return visibili;
}

QString etichettaMese(const QDate &primo) {
    static const QStringList mesi = {
        QStringLiteral("gennaio"), QStringLiteral("febbraio"), QStringLiteral("marzo"),
        QStringLiteral("aprile"),  QStringLiteral("maggio"),   QStringLiteral("giugno"),
        QStringLiteral("luglio"),  QStringLiteral("agosto"),   QStringLiteral("settembre"),
        QStringLiteral("ottobre"), QStringLiteral("novembre"), QStringLiteral("dicembre")};
    return mesi.value(primo.month() - 1) + QLatin1Char(' ') + QString::number(primo.year());
}

QString nomeFileSicuro(const QString &nome) {
    static const QString riservati = QStringLiteral("/\\#[]?");
    QString out = nome;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The bidirectional marks belong to Unicode's format category, not to the control one, so
        // they need their own ranges.
        const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (riservati.contains(c) || c.category() == QChar::Other_Control || bidi)
            c = QLatin1Char('_');
    }
    // Replacement is one character for one, so `a/b?.pdf` becomes `a_b_.pdf` and only an empty
    // input is empty here. The two dot names contain no replaced character and would otherwise
    // pass unchanged.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("file");
    return out;
}

} // namespace orv
