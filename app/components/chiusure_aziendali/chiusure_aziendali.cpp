/*
 * Reads, sorts, counts and labels company closure periods, each a pair of yyyy-mm-dd strings with
 * both ends included. Stored data enters through chiusureDaRecord() and new periods through
 * conPeriodo(); both put the bounds in order, skip duplicates and sort by start, and perPayload()
 * turns the list back into maps. Counting and labelling go through _pezzi(), which splits the text
 * into numbers and rejects impossible months and days.
 */
#include "components/chiusure_aziendali/chiusure_aziendali.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace orv {

namespace {

const QRegularExpression &patternGiorno() {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern;
}

// Checks the shape only: 2024-13-40 passes here and is rejected later by _pezzi().
bool eGiorno(const QString &testo) {
    return patternGiorno().match(testo).hasMatch();
}

void ordinaPerInizio(QList<PeriodoChiusura> &lista) {
    // Comparing text gives date order because four-digit years, months and days are zero-padded.
    // The stable sort keeps periods with the same start in their earlier order.
    std::stable_sort(
        lista.begin(), lista.end(),
        [](const PeriodoChiusura &a, const PeriodoChiusura &b) { return a.dal() < b.dal(); });
}

// Days since 1970-01-01 of a proleptic Gregorian date; a day past the month's end
// carries into the next month (30 February is 2 March), and year 0 exists.
qint64 numeroGiorno(const PezziGiorno &p) {
    // The year is counted from March, which puts the leap day at its end: January 2024 belongs to
    // 2023.
    const qint64 y = p.mese <= 2 ? p.anno - 1 : p.anno;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 annoEra = y - era * 400;
    const qint64 meseDaMarzo = p.mese > 2 ? p.mese - 3 : p.mese + 9;
    // Days before the month, counted from March: April (1) gives 155 / 5 = 31, May (2) gives 308 /
    // 5 = 61.
    const qint64 giornoAnno = (153 * meseDaMarzo + 2) / 5 + p.giorno - 1;
    const qint64 giornoEra = annoEra * 365 + annoEra / 4 - annoEra / 100 + giornoAnno;
    // An era of 400 years has 146097 days, and the last number moves day 0 to 1970-01-01. For that
    // date the era is 4 and giornoEra is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + giornoEra - 719468;
}

QString nomeMese(int mese) {
    static const char *const nomi[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                       "maggio",    "giugno",   "luglio",   "agosto",
                                       "settembre", "ottobre",  "novembre", "dicembre"};
    // Needs a month from 1 to 12, which _pezzi() ensures for the callers here.
    return QString::fromLatin1(nomi[mese - 1]);
}

const QString trattino = QStringLiteral(" \u2013 ");

} // namespace

PeriodoChiusura::PeriodoChiusura(QString dal, QString al)
    : m_dal(std::move(dal))
    , m_al(std::move(al)) {}

QVariantMap PeriodoChiusura::perPayload() const {
    return {{QStringLiteral("dal"), m_dal}, {QStringLiteral("al"), m_al}};
}

QString PeriodoChiusura::toString() const {
    return m_dal + QStringLiteral("\u2192") + m_al;
}

size_t qHash(const PeriodoChiusura &periodo, size_t seed) {
    return qHashMulti(seed, periodo.dal(), periodo.al());
}

QList<PeriodoChiusura> chiusureDaRecord(const QVariantList &grezzo) {
    QList<PeriodoChiusura> lista;
    for (const QVariant &elemento : grezzo) {
        if (elemento.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap mappa = elemento.toMap();
        const QVariant dal = mappa.value(QStringLiteral("dal"));
        const QVariant al = mappa.value(QStringLiteral("al"));
        // The type is tested because toString() would also convert other kinds of value, such as
        // numbers. An unusable element is skipped and the rest of the list is still read.
        if (dal.typeId() != QMetaType::QString || al.typeId() != QMetaType::QString)
            continue;
        QString primo = dal.toString().trimmed();
        QString ultimo = al.toString().trimmed();
        if (!eGiorno(primo) || !eGiorno(ultimo))
            continue;
        // Swapped before the duplicate test, so 20 to 10 August counts as the same period as 10 to
        // 20 August.
        if (primo > ultimo)
            std::swap(primo, ultimo);
        PeriodoChiusura periodo(primo, ultimo);
        if (!lista.contains(periodo))
            lista.append(periodo);
    }
    ordinaPerInizio(lista);
    return lista;
}

QList<PeriodoChiusura> conPeriodo(const QList<PeriodoChiusura> &lista, QDate primo, QDate ultimo) {
    QString dal = giornoIso(primo);
    QString al = giornoIso(ultimo);
    if (dal > al)
        std::swap(dal, al);
    // Works on a copy: the caller's list stays as it was, and a period already present returns it
    // unchanged.
    QList<PeriodoChiusura> copia = lista;
    PeriodoChiusura periodo(dal, al);
    if (copia.contains(periodo))
        return copia;
    copia.append(periodo);
    ordinaPerInizio(copia);
    return copia;
}

QString giornoIso(QDate data) {
    const int anno = data.year();
    // The sign is added apart so that it does not use up one of the four digits: year -5 becomes
    // -0005.
    const QString testoAnno = QStringLiteral("%1").arg(std::abs(anno), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1%2-%3-%4")
        .arg(anno < 0 ? QStringLiteral("-") : QString(), testoAnno)
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.day(), 2, 10, QLatin1Char('0'));
}

QVariantList perPayload(const QList<PeriodoChiusura> &lista) {
    QVariantList payload;
    for (const PeriodoChiusura &periodo : lista)
        payload.append(periodo.perPayload());
    return payload;
}

std::optional<PezziGiorno> _pezzi(const QString &testo) {
    if (!eGiorno(testo))
        return std::nullopt;
    const PezziGiorno pezzi{testo.mid(0, 4).toInt(), testo.mid(5, 2).toInt(),
                            testo.mid(8, 2).toInt()};
    // The day is checked against 31 whatever the month, so 30 February passes and numeroGiorno()
    // carries it into March.
    if (pezzi.mese < 1 || pezzi.mese > 12 || pezzi.giorno < 1 || pezzi.giorno > 31)
        return std::nullopt;
    return pezzi;
}

int giorniCoperti(const PeriodoChiusura &periodo) {
    const std::optional<PezziGiorno> dal = _pezzi(periodo.dal());
    const std::optional<PezziGiorno> al = _pezzi(periodo.al());
    // An unreadable bound gives 0, which a single day cannot: it counts 1, and 10 to 20 August
    // counts 11.
    if (!dal || !al)
        return 0;
    // Whole calendar days: no clock time is involved, so a daylight-saving change
    // cannot shift the count.
    return int(numeroGiorno(*al) - numeroGiorno(*dal)) + 1;
}

QString etichettaPeriodo(const PeriodoChiusura &periodo) {
    const std::optional<PezziGiorno> a = _pezzi(periodo.dal());
    const std::optional<PezziGiorno> b = _pezzi(periodo.al());
    // Bounds that cannot be split are shown as they are.
    if (!a || !b)
        return periodo.dal() + trattino + periodo.al();
    const QString g1 = QString::number(a->giorno);
    const QString g2 = QString::number(b->giorno);
    const QString y1 = QString::number(a->anno);
    const QString y2 = QString::number(b->anno);
    // Must come before the same-month case, which would print the day twice.
    if (periodo.isGiornoSingolo())
        return QStringList{g1, nomeMese(a->mese), y1}.join(QLatin1Char(' '));
    // Parts shared by both ends are written once: "10 – 20 agosto 2024", then "30 luglio – 5
    // agosto 2024", and in full across years, "28 dicembre 2024 – 3 gennaio 2025". The year is
    // compared as well, since August of two different years is not one month.
    if (a->anno == b->anno && a->mese == b->mese)
        return g1 + trattino + g2 + QLatin1Char(' ') + nomeMese(a->mese) + QLatin1Char(' ') + y1;
    if (a->anno == b->anno)
        return g1 + QLatin1Char(' ') + nomeMese(a->mese) + trattino + g2 + QLatin1Char(' ') +
               nomeMese(b->mese) + QLatin1Char(' ') + y1;
    return g1 + QLatin1Char(' ') + nomeMese(a->mese) + QLatin1Char(' ') + y1 + trattino + g2 +
           QLatin1Char(' ') + nomeMese(b->mese) + QLatin1Char(' ') + y2;
}

} // namespace orv
