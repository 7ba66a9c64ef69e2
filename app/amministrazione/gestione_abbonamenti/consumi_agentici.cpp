/*
 * Reads the monthly usage documents of a year and turns them into counters that can be added,
 * sorted and shown. caricaConsumi runs the query and passes each document to
 * ConsumoMese::daDocumento, which parses its total and its two breakdowns through
 * Contatore::daMappa. Missing data count as zero or empty, whereas a value of the wrong kind makes
 * the whole load fail. The remaining functions are pure: they add up months, order entries by cost
 * or by service, and write names and amounts in Italian.
 */
#include "amministrazione/gestione_abbonamenti/consumi_agentici.h"

#include "backend/firestore.h"
#include "platform/db/database.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The position is the display rank that peso returns, and etichettaServizio switches on it, so
// reordering this list changes both.
const QStringList kServiziNoti = {QStringLiteral("sibe"), QStringLiteral("archivista"),
                                  QStringLiteral("normativa")};

core::Error malformato(const QString &chiave) {
    return core::Error{QStringLiteral("invalid-argument"),
                       QStringLiteral("valore non numerico in ") + chiave};
}

// A stored number, 0 when absent; anything else is an error.
std::optional<double> numero(const db::Map &m, const QString &chiave) {
    const auto it = m.find(chiave);
    if (it == m.end())
        return 0.0;
    if (!it->isNumber())
        return std::nullopt;
    return it->toDouble();
}

core::Result<QList<VoceConsumo>> mappa(const db::Map &dati, const QString &chiave) {
    QList<VoceConsumo> voci;
    // An absent or null breakdown is an empty list, not an error. One bad counter inside it
    // rejects the whole breakdown.
    const auto it = dati.find(chiave);
    if (it == dati.end() || it->isNull())
        return voci;
    if (it->kind() != db::Value::Kind::Map)
        return malformato(chiave);
    for (auto v = it->toMap().begin(); v != it->toMap().end(); ++v) {
        core::Result<Contatore> c = Contatore::daMappa(v.value());
        if (!c.ok())
            return c.error();
        voci << VoceConsumo(v.key(), c.value());
    }
    return voci;
}

// The member pointer chooses which breakdown is added up, so companies and services share this
// loop.
QList<VoceConsumo> somme(const QList<ConsumoMese> &mesi, QList<VoceConsumo> ConsumoMese::*campo) {
    QList<VoceConsumo> out;
    // Maps each name to its index in out. Entries are only appended, so an index stays right while
    // the list grows. For example A 2, B 1, A 3 gives A 5, B 1, in order of first appearance.
    QHash<QString, qsizetype> posto;
    for (const ConsumoMese &m : mesi) {
        for (const VoceConsumo &v : m.*campo) {
            const auto it = posto.constFind(v.first);
            if (it == posto.constEnd()) {
                posto.insert(v.first, out.size());
                out << v;
            } else {
                out[*it].second = out[*it].second + v.second;
            }
        }
    }
    return out;
}

// Entries with equal cost keep their previous order, thanks to the stable sort.
void perCostoDecrescente(QList<VoceConsumo> &voci) {
    std::stable_sort(voci.begin(), voci.end(), [](const VoceConsumo &a, const VoceConsumo &b) {
        return a.second.costoUsd > b.second.costoUsd;
    });
}

} // namespace

Contatore Contatore::operator+(const Contatore &altro) const {
    return {chiamate + altro.chiamate, tokenIn + altro.tokenIn, tokenOut + altro.tokenOut,
            costoUsd + altro.costoUsd};
}

core::Result<Contatore> Contatore::daMappa(const db::Value &mappa) {
    if (mappa.isNull())
        return Contatore{};
    if (mappa.kind() != db::Value::Kind::Map)
        return malformato(QStringLiteral("contatore"));
    const db::Map &m = mappa.toMap();
    Contatore c;
    const auto chiamate = numero(m, QStringLiteral("chiamate"));
    const auto tokenIn = numero(m, QStringLiteral("tokenIn"));
    const auto tokenOut = numero(m, QStringLiteral("tokenOut"));
    const auto costo = numero(m, QStringLiteral("costoUsd"));
    // All four numbers are read before this test, so a partly filled counter is not returned.
    if (!chiamate || !tokenIn || !tokenOut || !costo)
        return malformato(QStringLiteral("contatore"));
    // Counts are stored as general numbers and lose any fraction here, so 12.9 becomes 12; the
    // cost keeps its decimals.
    c.chiamate = qint64(std::trunc(*chiamate));
    c.tokenIn = qint64(std::trunc(*tokenIn));
    c.tokenOut = qint64(std::trunc(*tokenOut));
    c.costoUsd = *costo;
    return c;
}

core::Result<ConsumoMese> ConsumoMese::daDocumento(const QString &id, const db::Map &dati) {
    const QStringList parti = id.split(QLatin1Char('-'));
    ConsumoMese m;
    // Returns false only for a value that is present and not a number. Absent or null gives true
    // and leaves out empty, which sends the caller to the document id.
    const auto intero = [&](const QString &chiave, std::optional<int> &out) -> bool {
        const auto it = dati.find(chiave);
        if (it == dati.end() || it->isNull())
            return true;
        if (!it->isNumber())
            return false;
        out = int(std::trunc(it->toDouble()));
        return true;
    };
    std::optional<int> anno;
    std::optional<int> mese;
    if (!intero(QStringLiteral("anno"), anno) || !intero(QStringLiteral("mese"), mese))
        return malformato(QStringLiteral("anno o mese"));
    bool ok = false;
    // The field wins over the id, and each of the two falls back on its own: with neither stored,
    // "2025-03" gives year 2025 and month 3. A part that is not a number gives 0.
    m.anno = anno ? *anno : parti.value(0).toInt(&ok);
    if (!anno && !ok)
        m.anno = 0;
    // The range is not checked here. A month such as 0 or 13 is kept, and nomeMese shows it as a
    // dash.
    if (mese) {
        m.mese = *mese;
    } else if (parti.size() >= 2) {
        m.mese = parti.at(1).toInt(&ok);
        if (!ok)
            m.mese = 0;
    }
    core::Result<Contatore> totale = Contatore::daMappa(dati.value(QStringLiteral("totale")));
    if (!totale.ok())
        return totale.error();
    m.totale = totale.value();
    core::Result<QList<VoceConsumo>> servizi = mappa(dati, QStringLiteral("perServizio"));
    if (!servizi.ok())
        return servizi.error();
    m.perServizio = servizi.value();
    core::Result<QList<VoceConsumo>> aziende = mappa(dati, QStringLiteral("perAzienda"));
    if (!aziende.ok())
        return aziende.error();
    m.perAzienda = aziende.value();
    return m;
}

Contatore sommaAnno(const QList<ConsumoMese> &mesi) {
    Contatore s;
    for (const ConsumoMese &m : mesi)
        s = s + m.totale;
    return s;
}

QList<VoceConsumo> perAziendaAnno(const QList<ConsumoMese> &mesi) {
    QList<VoceConsumo> voci = somme(mesi, &ConsumoMese::perAzienda);
    perCostoDecrescente(voci);
    return voci;
}

QList<VoceConsumo> perAziendaMese(const ConsumoMese &mese) {
    QList<VoceConsumo> voci = mese.perAzienda;
    perCostoDecrescente(voci);
    return voci;
}

// Known services come first in their fixed order, then the others by name: zeta, normativa, alfa,
// sibe becomes sibe, normativa, alfa, zeta.
QList<VoceConsumo> perServizioAnno(const QList<ConsumoMese> &mesi) {
    QList<VoceConsumo> voci = somme(mesi, &ConsumoMese::perServizio);
    std::stable_sort(voci.begin(), voci.end(), [](const VoceConsumo &a, const VoceConsumo &b) {
        const int pa = peso(a.first);
        const int pb = peso(b.first);
        if (pa != pb)
            return pa < pb;
        return a.first < b.first; // code-unit order
    });
    return voci;
}

int peso(const QString &servizio) {
    const qsizetype i = kServiziNoti.indexOf(servizio);
    // 3 is the rank after the last known service. A fourth entry in kServiziNoti would get the
    // same number, so this value has to grow with the list, and etichettaServizio needs a case for
    // it.
    return i < 0 ? 3 : int(i);
}

QString etichettaServizio(const QString &servizio) {
    switch (peso(servizio)) {
    case 0:
        return QStringLiteral("chat di Sibe");
    case 1:
        return QStringLiteral("archivista (Carica con Sibe)");
    case 2:
        return QStringLiteral("controllo normativo (con ricerca web)");
    default:
        // An unknown service is shown under its stored name, so its usage stays visible.
        return servizio;
    }
}

QString nomeMese(int mese) {
    static const QStringList nomi = {
        QStringLiteral("gennaio"), QStringLiteral("febbraio"), QStringLiteral("marzo"),
        QStringLiteral("aprile"),  QStringLiteral("maggio"),   QStringLiteral("giugno"),
        QStringLiteral("luglio"),  QStringLiteral("agosto"),   QStringLiteral("settembre"),
        QStringLiteral("ottobre"), QStringLiteral("novembre"), QStringLiteral("dicembre")};
    return mese >= 1 && mese <= 12 ? nomi.at(mese - 1) : QStringLiteral("—");
}

QString formattaUsd(double usd) {
    // Exactly zero is kept apart from amounts too small to show.
    if (usd == 0)
        return QStringLiteral("0 €");
    const double euro = usd * kCambioEuro;
    // Half a cent would round to "0,01" or "0,00", so anything under one cent gets this text
    // instead. Written as a negated comparison, it also catches a value that is not a number.
    if (!(euro >= 0.01))
        return QStringLiteral("< 0,01 €");
    return QString::number(euro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" €");
}

// The months come back in the order of the query, which sets none; sorting is left to the caller.
QCoro::Task<core::Result<QList<ConsumoMese>>> caricaConsumi(int anno) {
    const db::Query query =
        db::Query(db::CollectionReference(QStringLiteral("consumiAgentici")))
            .where(db::FieldPath(QStringLiteral("anno")), db::Op::Equal, db::Value(anno));
    const core::Result<db::QuerySnapshot> letti =
        co_await firestore().get(query, db::Source::Default);
    if (!letti.ok()) {
        qWarning().noquote() << "Consumi non letti:" << letti.error().message;
        co_return letti.error();
    }
    QList<ConsumoMese> mesi;
    for (const db::DocumentSnapshot &doc : letti.value().docs) {
        core::Result<ConsumoMese> m = ConsumoMese::daDocumento(doc.id(), doc.data());
        // A single unreadable document ends the load with an error, so a total is not shown with a
        // month silently left out. The log names the document, which the error itself does not.
        if (!m.ok()) {
            qWarning().noquote() << "Consumi illeggibili in" << doc.reference().path() << ":"
                                 << m.error().message;
            co_return m.error();
        }
        mesi << m.value();
    }
    co_return mesi;
}

} // namespace orv
