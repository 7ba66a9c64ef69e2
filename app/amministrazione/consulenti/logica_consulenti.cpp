/*
 * Reads assignments, candidates and document openings from loosely typed maps, then derives what a
 * list of them shows: colour, label, order and summary. The readers replace missing or mistyped
 * values with defaults, so the later rules work on plain structs and never see a QVariant. Days
 * stay as texts in the structs and become dates in `_giorno`, on which the countdown, the colours
 * and the shown days all rest. The current instant is passed in by the caller, so colour, label
 * and order agree only when they are given the same one.
 */
#include "amministrazione/consulenti/logica_consulenti.h"

#include "amministrazione/normativa/logica_normativa.h"
#include "platform/core/clock.h"
#include "rspp/visibilita_documenti.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orv {
namespace {

// The key's value as text; "" when missing or null.
QString testoGrezzo(const QVariantMap &voce, const QString &chiave) {
    // The text is not trimmed here, unlike in `Incarico::_testo`: a value made of blanks stays as
    // it is.
    const QVariant v = voce.value(chiave);
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString();
}

// The sort position of a colour: lower comes first in `ordinaIncarichi`.
int rango(StatoRiga stato) {
    switch (stato) {
    case StatoRiga::arancione:
        return 0;
    case StatoRiga::verde:
        return 1;
    case StatoRiga::grigio:
        return 2;
    }
    return 2;
}

} // namespace

bool Incarico::aperto() const {
    // Any other state, including an empty or unknown one, counts as closed when `righeDaMostrare`
    // picks between two rows.
    return stato == QLatin1String("attivo") || stato == QLatin1String("in_attesa");
}

Incarico Incarico::daMappa(const QVariantMap &voce) {
    Incarico i;
    i.incaricoId = testoGrezzo(voce, QStringLiteral("incaricoId"));
    // Trimmed through `_testo`, so a blank uid becomes empty and `righeDaMostrare` falls back to
    // the e-mail.
    i.uid = _testo(voce.value(QStringLiteral("uid"))).value_or(QString());
    const QVariant invito = voce.value(QStringLiteral("invitoDaAccettare"));
    // Only a real boolean counts: the text "true" or the number 1 reads as false.
    i.invitoDaAccettare = invito.metaType().id() == QMetaType::Bool && invito.toBool();
    i.figura = _testo(voce.value(QStringLiteral("figura"))).value_or(QString());
    const QVariant aziende = voce.value(QStringLiteral("aziende"));
    // A text is ruled out by name, so that a lone company name is not taken for a list. Inside the
    // list, entries that are not texts, or are empty, are dropped.
    if (aziende.canConvert<QVariantList>() && aziende.metaType().id() != QMetaType::QString) {
        for (const QVariant &a : aziende.toList()) {
            if (a.metaType().id() == QMetaType::QString && !a.toString().isEmpty())
                i.aziende << a.toString();
        }
    }
    i.dal = _testo(voce.value(QStringLiteral("dal"))).value_or(QString());
    // These days stay optional because their absence has a meaning of its own: no end, no
    // registered appointment, no deadline.
    i.al = _testo(voce.value(QStringLiteral("al")));
    i.nominaIl = _testo(voce.value(QStringLiteral("nominaIl")));
    i.nominaEntro = _testo(voce.value(QStringLiteral("nominaEntro")));
    i.stato = _testo(voce.value(QStringLiteral("stato"))).value_or(QString());
    i.motivo = _testo(voce.value(QStringLiteral("motivo"))).value_or(QString());
    i.nome = testoGrezzo(voce, QStringLiteral("nome"));
    i.email = testoGrezzo(voce, QStringLiteral("email"));
    i.studio = testoGrezzo(voce, QStringLiteral("studio"));
    return i;
}

Candidato Candidato::daMappa(const QVariantMap &voce) {
    return {testoGrezzo(voce, QStringLiteral("uid")), testoGrezzo(voce, QStringLiteral("nome")),
            testoGrezzo(voce, QStringLiteral("studio")), testoGrezzo(voce, QStringLiteral("email")),
            testoGrezzo(voce, QStringLiteral("tipo"))};
}

Apertura Apertura::daMappa(const QVariantMap &dati) {
    Apertura a;
    const QVariant quando = dati.value(QStringLiteral("quando"));
    // An opening without a usable instant gets the epoch instead of an invalid date, so it still
    // compares properly and falls behind the recent ones in `riassuntoAperture`.
    a.quando = quando.metaType().id() == QMetaType::QDateTime ? quando.toDateTime() : QDateTime();
    if (!a.quando.isValid())
        a.quando = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    a.azione = testoGrezzo(dati, QStringLiteral("azione"));
    a.titolo = testoGrezzo(dati, QStringLiteral("titolo"));
    a.azienda = testoGrezzo(dati, QStringLiteral("azienda"));
    a.categoria = testoGrezzo(dati, QStringLiteral("categoria"));
    return a;
}

QColor coloreStatoRiga(StatoRiga stato) {
    switch (stato) {
    case StatoRiga::verde:
        return QColor(0xA8D8A8);
    case StatoRiga::arancione:
        return QColor(0xFFD8A8);
    case StatoRiga::grigio:
        return QColor(0xE0E0E0);
    }
    return QColor(0xE0E0E0);
}

// The list is built once and lives until the program ends, so the returned reference stays valid.
// Its order is also the order of the figures in a "crea" request.
const QStringList &figureAssegnabili() {
    static const QStringList figure = {QStringLiteral("rspp"), QStringLiteral("medico"),
                                       QStringLiteral("rls")};
    return figure;
}

const QStringList &motiviRevoca() {
    static const QStringList motivi = {QStringLiteral("fine_incarico"),
                                       QStringLiteral("cambio_consulente"),
                                       QStringLiteral("altro")};
    return motivi;
}

QString etichettaMotivo(const QString &codice) {
    if (codice == QLatin1String("fine_incarico"))
        return QStringLiteral("Fine incarico");
    if (codice == QLatin1String("cambio_consulente"))
        return QStringLiteral("Cambio consulente");
    if (codice == QLatin1String("altro"))
        return QStringLiteral("Altro");
    return codice;
}

// Expects a valid day, since a null QDate has zero for year, month and day. The year is not
// padded, which `_giorno` accepts when reading the text back.
QString giornoIso(const QDate &giorno) {
    return QString::number(giorno.year()) + QLatin1Char('-') + _due(giorno.month()) +
           QLatin1Char('-') + _due(giorno.day());
}

std::optional<qint64> giorniAllaFine(const Incarico &incarico, const QDateTime &adesso) {
    const std::optional<QDate> fine = _giorno(incarico.al);
    if (!fine)
        return std::nullopt;
    // Calendar days, so that a change to or from summer time moves no day.
    return core::romeDate(adesso).daysTo(*fine);
}

// The order of the checks decides. Closed states come first, so a revoked assignment with a
// pending invitation stays grey. The limit is inclusive: 30 days to the end gives orange, 31 gives
// green. An end already passed gives a negative count, hence orange too, as long as the state has
// not become "scaduto".
StatoRiga statoRiga(const Incarico &incarico, const QDateTime &adesso) {
    if (incarico.stato == QLatin1String("scaduto") || incarico.stato == QLatin1String("revocato"))
        return StatoRiga::grigio;
    if (incarico.stato == QLatin1String("in_attesa") || incarico.invitoDaAccettare)
        return StatoRiga::arancione;
    const std::optional<qint64> giorni = giorniAllaFine(incarico, adesso);
    if (giorni && *giorni <= 30)
        return StatoRiga::arancione;
    return StatoRiga::verde;
}

// The first matching case wins, so a near end hides a pending invitation: with 20 days left the
// label is "scade il …" even if the invitation is still open. The 30 days here must stay equal to
// those in `statoRiga`, or label and colour would disagree.
QString etichettaStato(const Incarico &incarico, const QDateTime &adesso) {
    if (incarico.stato == QLatin1String("revocato"))
        return QStringLiteral("revocato");
    if (incarico.stato == QLatin1String("scaduto"))
        return QStringLiteral("scaduto il ") + giornoIt(incarico.al);
    if (incarico.stato == QLatin1String("in_attesa"))
        return QStringLiteral("sospeso: nomina non registrata");
    const std::optional<qint64> giorni = giorniAllaFine(incarico, adesso);
    if (giorni && *giorni <= 30)
        return QStringLiteral("scade il ") + giornoIt(incarico.al);
    if (incarico.invitoDaAccettare) {
        if (!incarico.nominaEntro)
            return QStringLiteral("invito da accettare");
        return QStringLiteral("invito da accettare · nomina entro il ") +
               giornoIt(incarico.nominaEntro);
    }
    // From here on the assignment is neither closed, suspended, near its end nor waiting for an
    // invitation. A missing appointment is reported before a distant end day, which shows only
    // once the appointment is registered.
    if (!incarico.nominaIl) {
        if (!incarico.nominaEntro)
            return QStringLiteral("attivo · nomina da registrare");
        return QStringLiteral("attivo · nomina entro il ") + giornoIt(incarico.nominaEntro);
    }
    if (incarico.al && !incarico.al->isEmpty())
        return QStringLiteral("attivo fino al ") + giornoIt(incarico.al);
    return QStringLiteral("attivo");
}

QList<Incarico> righeDaMostrare(const QList<Incarico> &incarichi) {
    QList<Incarico> scelti;
    // Maps each person and figure to an index in `scelti`. An index stays right when appending
    // reallocates the list, and a replacement keeps the place of the first row seen.
    QHash<QString, qsizetype> posto;
    for (const Incarico &nuovo : incarichi) {
        const QString chiave =
            (nuovo.uid.isEmpty() ? nuovo.email : nuovo.uid) + QLatin1Char('|') + nuovo.figura;
        const auto it = posto.constFind(chiave);
        if (it == posto.cend()) {
            posto.insert(chiave, scelti.size());
            scelti << nuovo;
            continue;
        }
        Incarico &scelto = scelti[*it];
        // An open assignment beats a closed one whatever the days: open from 2023-01-01 wins over
        // closed from 2024-05-01. If both are open or both closed, the later start wins, and on
        // equal starts the first seen stays. Starts are compared as texts, which follows the
        // calendar only while months and days have two digits.
        if (nuovo.aperto() != scelto.aperto()) {
            if (nuovo.aperto())
                scelto = nuovo;
        } else if (nuovo.dal > scelto.dal) {
            scelto = nuovo;
        }
    }
    return scelti;
}

QList<Incarico> filtraIncarichi(const QList<Incarico> &incarichi,
                                const std::optional<QString> &azienda,
                                const std::optional<QString> &figura) {
    // A filter that is not set lets everything through; when both are set, both must match
    // exactly, including case.
    QList<Incarico> passano;
    for (const Incarico &i : incarichi) {
        if (figura && *figura != i.figura)
            continue;
        if (azienda && !i.aziende.contains(*azienda))
            continue;
        passano << i;
    }
    return passano;
}

QList<Incarico> ordinaIncarichi(QList<Incarico> incarichi, const QDateTime &adesso) {
    // All comparisons use the same instant, so no row can change rank during the sort. The sort is
    // stable: rows with equal rank and name keep their incoming order.
    std::stable_sort(incarichi.begin(), incarichi.end(),
                     [&adesso](const Incarico &a, const Incarico &b) {
                         const int ra = rango(statoRiga(a, adesso));
                         const int rb = rango(statoRiga(b, adesso));
                         if (ra != rb)
                             return ra < rb;
                         // Case is ignored, but letters compare by character code, so a name
                         // starting with an accented letter comes after "z".
                         return a.nome.toLower() < b.nome.toLower();
                     });
    return incarichi;
}

QList<Candidato> candidatiInterni(const QList<Candidato> &candidati,
                                  const QStringList &aziendeScelte) {
    // Two lists filled in one pass keep the incoming order within each group. For an employee,
    // `studio` is matched against the company names.
    QList<Candidato> primi;
    QList<Candidato> altri;
    for (const Candidato &c : candidati) {
        if (!c.dipendente())
            continue;
        (aziendeScelte.contains(c.studio) ? primi : altri) << c;
    }
    return primi + altri;
}

std::optional<Candidato> candidatoConEmail(const QList<Candidato> &candidati,
                                           const QString &email) {
    const QString cercata = email.trimmed().toLower();
    // Without this check an empty search would match the first candidate who has no e-mail.
    if (cercata.isEmpty())
        return std::nullopt;
    for (const Candidato &c : candidati) {
        if (c.email.trimmed().toLower() == cercata)
            return c;
    }
    return std::nullopt;
}

bool emailValida(const QString &testo) {
    static const QRegularExpression modello(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return modello.match(testo.trimmed()).hasMatch();
}

// The parameters run in alphabetical order, so `al` comes before `dal`. Several share a type, and
// swapped arguments would still compile.
std::optional<QString> validaNuovoIncarico(const std::optional<QDate> &al,
                                           const QStringList &aziende,
                                           const std::optional<QDate> &dal, const QString &email,
                                           const QStringList &figure, const QString &nome,
                                           const QString &tipo, const QString &uid) {
    if (aziende.isEmpty())
        return QStringLiteral("Scegli almeno un'azienda");
    if (figure.isEmpty())
        return QStringLiteral("Scegli almeno una figura");
    const bool interno = tipo == QLatin1String("interno");
    const bool esterno = tipo == QLatin1String("esterno");
    if (!interno && !esterno)
        return QStringLiteral("Scegli: personale interno o collaboratore esterno");
    if (interno && uid.isEmpty())
        return QStringLiteral("Scegli la persona");
    if (esterno) {
        static const QRegularExpression spazi(QStringLiteral("\\s+"));
        // Counts words after splitting on runs of blanks, so extra spaces do not pass for a
        // surname.
        if (nome.trimmed().split(spazi, Qt::SkipEmptyParts).size() < 2)
            return QStringLiteral("Scrivi nome e cognome");
        if (!emailValida(email))
            return QStringLiteral("Scrivi un'email valida");
    }
    if (!dal)
        return QStringLiteral("Indica da quando");
    // An end equal to the start is accepted, which makes an assignment of one day. A missing end
    // is accepted as well.
    if (al && *al < *dal)
        return QStringLiteral("La fine precede l'inizio");
    return std::nullopt;
}

QString accessiFigura(const QString &figura) {
    // Only the sizes of the three lists enter the sentence, so the numbers follow the access table
    // without a change here.
    const AccessiFigura accessi = tabellaAccessi().value(figura);
    return etichettaFigura(figura) + QStringLiteral(": tutto su ") +
           QString::number(accessi.tutto.size()) + QStringLiteral(", solo riga su ") +
           QString::number(accessi.soloRiga.size()) + QStringLiteral(", niente su ") +
           QString::number(accessi.niente.size()) + QStringLiteral(" categorie.");
}

RiassuntoAperture riassuntoAperture(const QList<Apertura> &aperture) {
    RiassuntoAperture r;
    r.aperture = aperture;
    // The sort must come before `ultima` is read, because the latest opening is taken from the
    // front. With no openings `numero` is 0 and `ultima` stays unset.
    std::stable_sort(r.aperture.begin(), r.aperture.end(),
                     [](const Apertura &a, const Apertura &b) { return a.quando > b.quando; });
    r.numero = int(r.aperture.size());
    if (!r.aperture.isEmpty())
        r.ultima = r.aperture.first().quando;
    return r;
}

// A returned text is never empty, so callers can test for presence alone.
std::optional<QString> Incarico::_testo(const QVariant &valore) {
    if (!valore.isValid() || valore.isNull())
        return std::nullopt;
    const QString testo = valore.toString().trimmed();
    if (testo.isEmpty())
        return std::nullopt;
    return testo;
}

// Also names "datore", which `figureAssegnabili` does not offer.
QString etichettaFigura(const QString &codice) {
    if (codice == QLatin1String("rspp"))
        return QStringLiteral("RSPP");
    if (codice == QLatin1String("medico"))
        return QStringLiteral("Medico competente");
    if (codice == QLatin1String("rls"))
        return QStringLiteral("RLS");
    if (codice == QLatin1String("datore"))
        return QStringLiteral("Datore di lavoro");
    return codice;
}

std::optional<QDate> _giorno(const std::optional<QString> &testo) {
    if (!testo || testo->isEmpty())
        return std::nullopt;
    // The split must give exactly three parts, so a leading minus sign fails here. A text with a
    // time, such as "2024-05-01T10:00", has three parts but fails below, because "01T10:00" is not
    // a whole number.
    const QStringList parti = testo->split(QLatin1Char('-'));
    if (parti.size() != 3)
        return std::nullopt;
    int numeri[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numeri[i] = parti[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // From the first of January, so that month and day roll over freely.
    const QDate inizioAnno(numeri[0], 1, 1);
    if (!inizioAnno.isValid())
        return std::nullopt;
    // Month and day are added as offsets from the first of January: "2024-13-01" becomes 1 January
    // 2025, and "2024-02-30" becomes 1 March 2024.
    const QDate giorno = inizioAnno.addMonths(numeri[1] - 1).addDays(qint64(numeri[2]) - 1);
    if (!giorno.isValid())
        return std::nullopt;
    return giorno;
}

QString giornoIt(const std::optional<QString> &testo) {
    const std::optional<QDate> giorno = _giorno(testo);
    if (!giorno)
        return QStringLiteral("—");
    return _due(giorno->day()) + QLatin1Char('/') + _due(giorno->month()) + QLatin1Char('/') +
           QString::number(giorno->year());
}

// The figures keep the order given. Companies are added for "rspp" only when `isRspp` is set, and
// for "medico" always; other figures show the label alone. For example, {"rspp", "rls"} with
// companies A and B, `isRspp` true and end "2025-06-30" gives "RSPP (A, B) · RLS · fino al
// 30/06/2025".
QString riassuntoIncarichi(const QStringList &aziendeGestiteRspp,
                           const QStringList &aziendeSeguiteMedico,
                           const QStringList &figureEsterne, const QString &incaricoAl,
                           bool isRspp) {
    QStringList parti;
    for (const QString &figura : figureEsterne) {
        QStringList aziende;
        if (figura == QLatin1String("rspp") && isRspp)
            aziende = aziendeGestiteRspp;
        else if (figura == QLatin1String("medico"))
            aziende = aziendeSeguiteMedico;
        QString parte = etichettaFigura(figura);
        if (!aziende.isEmpty())
            parte += QStringLiteral(" (") + aziende.join(QStringLiteral(", ")) + QLatin1Char(')');
        parti << parte;
    }
    // Checked before the end day is appended; otherwise a person without figures but with an end
    // day would show "fino al …" alone.
    if (parti.isEmpty())
        return QStringLiteral("—");
    if (!incaricoAl.isEmpty())
        parti << QStringLiteral("fino al ") + giornoIt(incaricoAl);
    return parti.join(QStringLiteral(" · "));
}

} // namespace orv
