/*
 * Holds the rules and Italian texts for checking an archive's document rules against regulations.
 * Loosely typed maps become check runs, proposals and replies through the daMappa functions, which
 * replace missing or unusable fields with defaults instead of failing. Category records are
 * flattened into table rows, and proposals are sorted and described for reading. The due date of
 * the next check comes from one function, shared by the overdue test and the label so that they
 * agree. Nothing here keeps state; the current time is passed in by the caller.
 */
#include "amministrazione/normativa/logica_normativa.h"

#include "tessel_flow/utils/date_format.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

QString testo(const QVariantMap &dati, const QString &chiave) {
    const QVariant v = dati.value(chiave);
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString();
}

// Read through a double, so 3.9 gives 3, -3.9 gives -3 and the text "12" gives 12; a missing or
// non-numeric value gives 0.
qint64 intero(const QVariantMap &dati, const QString &chiave) {
    const QVariant v = dati.value(chiave);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return qint64(std::trunc(d));
}

double reale(const QVariantMap &dati, const QString &chiave) {
    bool ok = false;
    const double d = dati.value(chiave).toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// QString::number writes a point whatever the locale, so replacing it is enough for the Italian
// comma: 0.5 becomes "0,50".
QString costo(double usd) {
    return QString::number(usd, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Only exactly 1 takes the singular, so zero reads "0 proposte".
QString plurale(qint64 n, const char *uno, const char *tanti) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uno : tanti);
}

QString testoValore(const QVariant &valore) {
    if (valore.metaType().id() == QMetaType::Double) {
        const double d = valore.toDouble();
        // A whole number is printed through an integer, so it shows no decimals or exponent: 12.0
        // gives "12", while 12.5 falls through to toString. Below 1e15 a double holds whole
        // numbers exactly and the cast to qint64 fits.
        if (std::trunc(d) == d && std::abs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return valore.toString();
}

} // namespace

QString _due(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString dataIt(const QDateTime &quando) {
    const QDate giorno = localValues(quando).date();
    return _due(giorno.day()) + QLatin1Char('/') + _due(giorno.month()) + QLatin1Char('/') +
           QString::number(giorno.year());
}

QString dataOraIt(const QDateTime &quando) {
    const QTime ora = localValues(quando).time();
    return dataIt(quando) + QLatin1Char(' ') + _due(ora.hour()) + QLatin1Char(':') +
           _due(ora.minute());
}

// One proposal, three searches and a cost of 0.42 read "1 proposta · 3 ricerche · 0,42 $".
QString ControlloNormativo::riassunto() const {
    return plurale(proposte, "proposta", "proposte") + QStringLiteral(" · ") +
           plurale(ricercheWeb, "ricerca", "ricerche") + QStringLiteral(" · ") + costo(costoUsd) +
           QStringLiteral(" $");
}

ControlloNormativo ControlloNormativo::daMappa(const QVariantMap &dati) {
    ControlloNormativo c;
    const QVariant quando = dati.value(QStringLiteral("quando"));
    c.quando = quando.metaType().id() == QMetaType::QDateTime ? quando.toDateTime() : QDateTime();
    // A run without a usable moment gets the epoch, so quando is valid for every record built here
    // and such a run sorts as the oldest.
    if (!c.quando.isValid())
        c.quando = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    c.esito = testo(dati, QStringLiteral("esito"));
    c.proposte = intero(dati, QStringLiteral("proposte"));
    c.ricercheWeb = intero(dati, QStringLiteral("ricercheWeb"));
    c.costoUsd = reale(dati, QStringLiteral("costoUsd"));
    c.sintesi = testo(dati, QStringLiteral("sintesi"));
    c.motivo = testo(dati, QStringLiteral("motivo"));
    return c;
}

QString PropostaNormativa::fonteTesto() const {
    QStringList parti;
    if (!norma.isEmpty())
        parti << norma;
    if (!articolo.isEmpty())
        parti << articolo;
    return parti.join(QStringLiteral(", "));
}

PropostaNormativa PropostaNormativa::daMappa(const QString &id, const QVariantMap &dati) {
    PropostaNormativa p;
    p.id = id;
    p.categoria = testo(dati, QStringLiteral("categoria"));
    p.voce = testo(dati, QStringLiteral("voce"));
    p.campo = testo(dati, QStringLiteral("campo"));
    p.motivazione = testo(dati, QStringLiteral("motivazione"));
    // Both values keep their stored type, because descriviValore tells a bool or a number from a
    // text.
    p.valoreAttuale = dati.value(QStringLiteral("valoreAttuale"));
    p.valoreProposto = dati.value(QStringLiteral("valoreProposto"));
    const QVariant fonte = dati.value(QStringLiteral("fonte"));
    // Without a map here the source fields stay empty, and fonteTesto then gives an empty text.
    if (fonte.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap f = fonte.toMap();
        p.norma = testo(f, QStringLiteral("norma")).trimmed();
        p.articolo = testo(f, QStringLiteral("articolo")).trimmed();
        p.url = testo(f, QStringLiteral("url")).trimmed();
    }
    // The low confidence stands in only when the key is missing; a key present with a null value
    // gives an empty text.
    p.confidenza = dati.contains(QStringLiteral("confidenza"))
                       ? testo(dati, QStringLiteral("confidenza"))
                       : QStringLiteral("bassa");
    return p;
}

QString EsitoControllo::messaggio() const {
    // This must come before the test of ok: a check still running has ok false and would otherwise
    // read as failed.
    if (inCorso)
        return QStringLiteral("Controllo avviato: Sibe lavora sul server, le proposte compaiono "
                              "qui quando ha finito (qualche minuto). Puoi cambiare pagina.");
    if (!ok)
        return QStringLiteral("Controllo non riuscito: ") + motivo;
    // Three proposals, two new items, five searches and a cost of 0.42 give "Fatto: 3 proposte (2
    // voci nuove), 5 ricerche, 0,42 $".
    QString t = QStringLiteral("Fatto: ") + plurale(proposte, "proposta", "proposte");
    if (vociMancanti > 0)
        t += QStringLiteral(" (") + QString::number(vociMancanti) + QStringLiteral(" voci nuove)");
    return t + QStringLiteral(", ") + QString::number(ricercheWeb) + QStringLiteral(" ricerche, ") +
           costo(costoUsd) + QStringLiteral(" $");
}

EsitoControllo EsitoControllo::daMappa(const QVariantMap &dati) {
    EsitoControllo e;
    // Any other outcome, a missing one included, leaves both flags false, and messaggio() reports
    // it as a failure with the reason.
    const QString esito = testo(dati, QStringLiteral("esito"));
    e.ok = esito == QLatin1String("ok");
    e.inCorso = esito == QLatin1String("inCorso");
    e.proposte = intero(dati, QStringLiteral("proposte"));
    e.vociMancanti = intero(dati, QStringLiteral("vociMancanti"));
    e.ricercheWeb = intero(dati, QStringLiteral("ricercheWeb"));
    e.costoUsd = reale(dati, QStringLiteral("costoUsd"));
    e.motivo = testo(dati, QStringLiteral("motivo"));
    return e;
}

QString RigaNormativa::etichettaScadenza() const {
    // The never-expires mark wins over a number of months when a row has both.
    if (nonScade)
        return QStringLiteral("non scade");
    if (!mesi)
        return QStringLiteral("dal documento");
    return QString::number(*mesi) + QStringLiteral(" mesi");
}

QStringList vociRiga(const QString &voce) {
    QString resto = voce;
    const qsizetype duePunti = voce.indexOf(QLatin1Char(':'));
    // Only the first colon ends the prefix, so "x:A:B" names "A:B". A colon in first place has no
    // prefix before it and stays in the item: ":A" names ":A".
    if (duePunti > 0)
        resto = voce.mid(duePunti + 1);
    QStringList voci;
    for (const QString &pezzo : resto.split(QLatin1Char('|'))) {
        const QString v = pezzo.trimmed();
        if (!v.isEmpty())
            voci << v;
    }
    return voci;
}

// Builds one row per item: the categories are filtered and sorted first, then each one's items
// keep their own order within it.
QList<RigaNormativa> righeNormativa(const QList<DocCategorieRecord> &categorie) {
    QList<DocCategorieRecord> ordinate;
    for (const DocCategorieRecord &c : categorie) {
        // The absence category is left out of the table altogether.
        if (c.categoria() != QLatin1String("assenza"))
            ordinate << c;
    }
    // Categories equal in both order and label keep the order they came in.
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [](const DocCategorieRecord &a, const DocCategorieRecord &b) {
                         if (a.ordine() != b.ordine())
                             return a.ordine() < b.ordine();
                         return a.label() < b.label();
                     });
    QList<RigaNormativa> righe;
    for (const DocCategorieRecord &c : ordinate) {
        // The entries are expanded once per category, since one entry can name several items and
        // each row below only needs a lookup.
        QSet<QString> obbligatorie;
        for (const QString &voce : c.obbligatorie())
            for (const QString &v : vociRiga(voce))
                obbligatorie.insert(v);
        QSet<QString> fascicolo;
        for (const QString &voce : c.fascicolo())
            for (const QString &v : vociRiga(voce))
                fascicolo.insert(v);
        const auto periodi = c.periodicitaMesi();
        const auto minimi = c.minimiAzienda();
        for (const QString &voce : c.sottocategorie()) {
            RigaNormativa r;
            r.categoria = c.categoria();
            r.etichettaCategoria = c.label();
            r.voce = voce;
            r.perAzienda = c.perAzienda();
            // The value is copied only when the key exists, so a missing period stays none and
            // shows as "dal documento" instead of 0 months. The company minimum below keeps the
            // same difference between none and 0.
            if (periodi.contains(voce))
                r.mesi = periodi.value(voce);
            r.nonScade = c.senzaScadenza().contains(voce);
            // The entry "*" makes each item of the category mandatory; it has no such meaning for
            // the file set below.
            r.obbligoPerTutti =
                obbligatorie.contains(QStringLiteral("*")) || obbligatorie.contains(voce);
            r.fascicolo = fascicolo.contains(voce);
            if (minimi.contains(voce))
                r.minimoAzienda = minimi.value(voce);
            // An item without a source gets an empty text here, which fonteMancante() reports and
            // senzaFonte counts.
            r.fonte = c.fonti().value(voce);
            r.perTutte = c.incarichiPerTutte().contains(voce);
            righe << r;
        }
    }
    return righe;
}

int senzaFonte(const QList<RigaNormativa> &righe) {
    return int(std::count_if(righe.begin(), righe.end(),
                             [](const RigaNormativa &r) { return r.fonteMancante(); }));
}

// The list is taken by value, so the caller's own order does not change.
QList<PropostaNormativa> ordinaProposte(QList<PropostaNormativa> proposte) {
    std::stable_sort(proposte.begin(), proposte.end(),
                     [](const PropostaNormativa &a, const PropostaNormativa &b) {
                         if (a.categoria != b.categoria)
                             return a.categoria < b.categoria;
                         if (a.voce != b.voce)
                             return a.voce < b.voce;
                         // A new item comes before changes to its rules; the remaining rules
                         // follow by their raw name, not by the label shown.
                         const bool nuovaA = a.campo == QLatin1String("nuovaVoce");
                         const bool nuovaB = b.campo == QLatin1String("nuovaVoce");
                         if (nuovaA != nuovaB)
                             return nuovaA;
                         return a.campo < b.campo;
                     });
    return proposte;
}

QString etichettaCampo(const QString &campo) {
    if (campo == QLatin1String("periodicitaMesi"))
        return QStringLiteral("periodicità");
    if (campo == QLatin1String("senzaScadenza"))
        return QStringLiteral("senza scadenza");
    if (campo == QLatin1String("obbligatorie"))
        return QStringLiteral("obbligo per tutti");
    if (campo == QLatin1String("fascicolo"))
        return QStringLiteral("fascicolo");
    if (campo == QLatin1String("minimiAzienda"))
        return QStringLiteral("minimo per azienda");
    if (campo == QLatin1String("nuovaVoce"))
        return QStringLiteral("voce nuova");
    // An unknown rule shows its raw name, so a new kind of proposal still has a label.
    return campo;
}

QString descriviValore(const QString &campo, const QVariant &valore) {
    const bool senzaScadenza = campo == QLatin1String("senzaScadenza");
    // This test comes first because the branches below format an existing value. For the no-expiry
    // rule a missing value means "no"; for the others it means the rule is to be removed.
    if (!valore.isValid() || valore.isNull())
        return senzaScadenza ? QStringLiteral("no") : QStringLiteral("togliere");
    if (campo == QLatin1String("periodicitaMesi"))
        return testoValore(valore) + QStringLiteral(" mesi");
    if (campo == QLatin1String("minimiAzienda")) {
        bool numero = false;
        const double d = valore.toDouble(&numero);
        // Only a numeric zero means that no minimum applies; the text "0" reads "0 per azienda".
        if (numero && d == 0 && valore.metaType().id() != QMetaType::QString)
            return QStringLiteral("nessuno (mai rosso)");
        return testoValore(valore) + QStringLiteral(" per azienda");
    }
    // Only a real bool that is true gives "sì"; a text or a number gives "no".
    if (senzaScadenza)
        return valore.metaType().id() == QMetaType::Bool && valore.toBool() ? QStringLiteral("sì")
                                                                            : QStringLiteral("no");
    if (campo == QLatin1String("nuovaVoce"))
        return QStringLiteral("aggiungere «") + testoValore(valore) + QStringLiteral("»");
    return testoValore(valore);
}

QDate prossimoControllo(const QDateTime &ultimoOk, qint64 mesi) {
    const QDate giorno = localValues(ultimoOk).date();
    // From the first of the month, so that a day past the month's end carries over.
    return QDate(giorno.year(), giorno.month(), 1).addMonths(int(mesi)).addDays(giorno.day() - 1);
}

bool controlloScaduto(qint64 mesi, const QDateTime &adesso,
                      const std::optional<QDateTime> &ultimoOk) {
    // Without a successful check so far, one is due at once.
    if (!ultimoOk)
        return true;
    // The check falls due at the very start of the recommended day: at exactly midnight in Rome
    // this is already true.
    return !(romeDateTime(prossimoControllo(*ultimoOk, mesi), QTime(0, 0)) > adesso);
}

QString etichettaUltimoControllo(const std::optional<QDateTime> &ultimoOk) {
    if (!ultimoOk)
        return QStringLiteral("nessun controllo finora");
    return QStringLiteral("ultimo controllo il ") + dataIt(*ultimoOk);
}

QString etichettaProssimoControllo(qint64 mesi, const QDateTime &adesso,
                                   const std::optional<QDateTime> &ultimoOk) {
    if (!ultimoOk)
        return QStringLiteral("da fare");
    const QDate prossimo = prossimoControllo(*ultimoOk, mesi);
    // Noon keeps the moment well away from midnight and from clock changes, so dataIt gives back
    // the same day.
    const QString giorno = dataIt(romeDateTime(prossimo, QTime(12, 0)));
    // The same comparison as in controlloScaduto; change both together, or the label and the
    // overdue state will disagree.
    if (romeDateTime(prossimo, QTime(0, 0)) > adesso)
        return QStringLiteral("prossimo consigliato il ") + giorno;
    return QStringLiteral("da rifare (consigliato il ") + giorno + QLatin1Char(')');
}

} // namespace orv
