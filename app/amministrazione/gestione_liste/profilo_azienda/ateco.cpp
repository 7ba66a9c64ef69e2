/*
 * Reads the packaged ATECO catalogue and searches it. `caricaAteco` reads the asset once, has
 * `vociAtecoDaJson` parse it and keeps the outcome for the life of the process. `cercaAteco` works
 * on the list it is given and keeps the catalogue's order, so the limit on results keeps the first
 * matches, not the best ones.
 */
#include "amministrazione/gestione_liste/profilo_azienda/ateco.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace orv {

namespace {

constexpr int kMassimoRisultati = 30;

// Any JSON item as text; a number as its shortest decimal form.
QString testoDi(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return v.toVariant().toString();
    return QString();
}

// Lower-cases and then replaces the listed accented vowels one for one, so "Attività" becomes
// "attivita". Query and descriptions must both pass through here, or accented words would not
// match.
QString norma(const QString &testo) {
    QString out = testo.toLower();
    static const QList<QPair<QString, QChar>> sostituzioni = {
        {QStringLiteral("àáâä"), QLatin1Char('a')},
        {QStringLiteral("èéêë"), QLatin1Char('e')},
        {QStringLiteral("ìíîï"), QLatin1Char('i')},
        {QStringLiteral("òóôö"), QLatin1Char('o')},
        {QStringLiteral("ùúûü"), QLatin1Char('u')}};
    for (QChar &c : out) {
        for (const auto &[accentate, base] : sostituzioni) {
            if (accentate.contains(c)) {
                c = base;
                break;
            }
        }
    }
    return out;
}

} // namespace

core::Result<QList<AtecoVoce>> vociAtecoDaJson(const QString &testo) {
    QJsonParseError errore{};
    const QJsonDocument doc = QJsonDocument::fromJson(testo.toUtf8(), &errore);
    // Qt returns an empty document on a parse error, and the list itself is checked here too, so
    // the loop below can rely on it.
    if (errore.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("voci")).isArray())
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("Elenco ATECO non leggibile")};
    QList<AtecoVoce> out;
    for (const QJsonValue &riga : doc.object().value(QStringLiteral("voci")).toArray()) {
        if (!riga.isArray() || riga.toArray().size() < 2)
            continue;
        const QJsonArray a = riga.toArray();
        out << AtecoVoce{testoDi(a.at(0)), testoDi(a.at(1))};
    }
    return out;
}

QCoro::Task<core::Result<QList<AtecoVoce>>> caricaAteco() {
    // Shared by all callers and filled once; a stored error is also a value, so a failed read is
    // not tried again.
    static std::optional<core::Result<QList<AtecoVoce>>> caricato;
    if (!caricato) {
        QFile file(QStringLiteral(":/assets/jsons/ateco_2025.json"));
        if (file.open(QIODevice::ReadOnly))
            caricato = vociAtecoDaJson(QString::fromUtf8(file.readAll()));
        else
            caricato = core::Error{QStringLiteral("not-found"),
                                   QStringLiteral("Elenco ATECO non trovato")};
    }
    // A copy: the task's result is moved out of whatever is returned.
    core::Result<QList<AtecoVoce>> copia = *caricato;
    co_return copia;
}

QList<AtecoVoce> cercaAteco(const QList<AtecoVoce> &catalogo, const QString &ricerca) {
    const QString q = ricerca.trimmed();
    QList<AtecoVoce> out;
    // Measured after trimming, so one letter with blanks around it also gives nothing.
    if (q.size() < 2)
        return out;
    static const QRegularExpression soloCodice(QStringLiteral("^[\\d.]+$"));
    // Only digits and dots means a code: "01.1" finds the entries whose code starts with it, such
    // as "01.11", and descriptions are not looked at.
    if (soloCodice.match(q).hasMatch()) {
        for (const AtecoVoce &v : catalogo) {
            if (v.ateco.startsWith(q))
                out << v;
            if (out.size() >= kMassimoRisultati)
                break;
        }
        return out;
    }
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    // Words may match in any order and inside longer words, since each is only looked for as a
    // piece of the description.
    const QStringList parole = norma(q).split(spazi, Qt::SkipEmptyParts);
    for (const AtecoVoce &v : catalogo) {
        const QString descrizione = norma(v.atecoDescrizione);
        const bool tutte = std::all_of(parole.begin(), parole.end(),
                                       [&](const QString &p) { return descrizione.contains(p); });
        if (tutte)
            out << v;
        // Tested after each entry, so the scan ends as soon as the list is full.
        if (out.size() >= kMassimoRisultati)
            break;
    }
    return out;
}

QString testoOpzioneAteco(const AtecoVoce &voce) {
    return voce.ateco + QStringLiteral(" · ") + voce.atecoDescrizione;
}

} // namespace orv
