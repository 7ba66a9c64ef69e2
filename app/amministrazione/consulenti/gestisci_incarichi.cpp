/*
 * Turns the fields of a new assignment into a request map, sends requests to one cloud function
 * and reads the lists in its reply. The builder checks nothing itself and silently drops unknown
 * figures, so the check has to run before it. Replies are unwrapped in steps: the `data` map, then
 * the list under a key, then each element. A malformed reply therefore shrinks to fewer rows or
 * none.
 */
#include "amministrazione/consulenti/gestisci_incarichi.h"

#include "custom_code/actions/call_cloud_function.h"

namespace orv {

namespace {

// The type must be exactly QVariantList: a text, a map or even a QStringList under the key reads
// as empty.
QVariantList lista(const ResultMap &risultato, const QString &chiave) {
    const QVariant v = datiRisultato(risultato).value(chiave);
    if (isNullValue(v) || v.metaType().id() != QMetaType::QVariantList)
        return {};
    return v.toList();
}

QList<QVariantMap> mappe(const ResultMap &risultato, const QString &chiave) {
    QList<QVariantMap> out;
    for (const QVariant &v : lista(risultato, chiave)) {
        // An element that is not a map is logged and skipped, so one bad entry does not cost the
        // readable ones.
        const std::optional<ResultMap> m = asResultMap(v);
        if (m)
            out << m->toVariantMap();
        else
            qWarning().noquote() << "gestisciIncarichi: voce non leggibile in" << chiave;
    }
    return out;
}

} // namespace

std::optional<QString> controllaNuovoIncarico(const NuovoIncarico &nuovo) {
    return validaNuovoIncarico(nuovo.al, nuovo.aziende, nuovo.dal, nuovo.email, nuovo.figure,
                               nuovo.nome, nuovo.tipo, nuovo.uid);
}

ResultMap argomentiNuovoIncarico(const NuovoIncarico &nuovo) {
    QStringList aziende = nuovo.aziende;
    // The same set of companies gives the same list, whatever order they were ticked in.
    aziende.sort();
    aziende.removeDuplicates();
    QStringList figure;
    // Walking the fixed list instead of the chosen one sets the order and drops repeats and
    // unknown codes: {"rls", "rspp", "rls"} becomes {"rspp", "rls"}.
    for (const QString &f : figureAssegnabili()) {
        if (nuovo.figure.contains(f))
            figure << f;
    }
    ResultMap m;
    m.insert(QStringLiteral("aziende"), aziende);
    m.insert(QStringLiteral("figure"), figure);
    // Every type other than "interno" takes the second branch, even an empty one;
    // `controllaNuovoIncarico` is what rejects those.
    if (nuovo.tipo == QLatin1String("interno")) {
        m.insert(QStringLiteral("uid"), nuovo.uid);
    } else {
        m.insert(QStringLiteral("email"), nuovo.email.trimmed().toLower());
        m.insert(QStringLiteral("nome"), nuovo.nome.trimmed());
        if (!nuovo.studio.trimmed().isEmpty())
            m.insert(QStringLiteral("studio"), nuovo.studio.trimmed());
    }
    // A day that was not chosen is sent as an empty text, so the key is present in every request.
    m.insert(QStringLiteral("dal"), nuovo.dal ? giornoIso(*nuovo.dal) : QString());
    m.insert(QStringLiteral("al"), nuovo.al ? giornoIso(*nuovo.al) : QString());
    m.insert(QStringLiteral("nominaIl"), nuovo.nominaIl ? giornoIso(*nuovo.nominaIl) : QString());
    m.insert(QStringLiteral("nominaDocId"), QString());
    return m;
}

QCoro::Task<ResultMap> chiamaGestisciIncarichi(ResultMap argomenti) {
    QCoro::Task<ResultMap> chiamata =
        callCloudFunction(QStringLiteral("gestisciIncarichi"), std::move(argomenti), 60, 0);
    co_return co_await std::move(chiamata);
}

ResultMap datiRisultato(const ResultMap &risultato) {
    return asResultMap(risultato.value(QStringLiteral("data"))).value_or(ResultMap());
}

QList<Incarico> incarichiDa(const ResultMap &risultato) {
    QList<Incarico> out;
    for (const QVariantMap &m : mappe(risultato, QStringLiteral("incarichi")))
        out << Incarico::daMappa(m);
    return out;
}

QList<Candidato> candidatiDa(const ResultMap &risultato) {
    QList<Candidato> out;
    for (const QVariantMap &m : mappe(risultato, QStringLiteral("candidati")))
        out << Candidato::daMappa(m);
    return out;
}

QStringList studiDa(const ResultMap &risultato) {
    QStringList out;
    // A null entry stays as an empty text, whereas `mappe` drops the elements it cannot read.
    for (const QVariant &v : lista(risultato, QStringLiteral("studi")))
        out << (isNullValue(v) ? QString() : v.toString());
    return out;
}

} // namespace orv
