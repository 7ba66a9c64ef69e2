/*
 * Turns stored maps of HR changes into VoceRegistro values and prepares them for display: ordering
 * around one day, action labels and period text. fromMap reads dates and details through dataDi
 * and testoDi, which look at a value's kind before converting it. Day comparisons and period texts
 * go through giornoDi, so covering, grouping and wording agree on the same calendar days.
 */
#include "time_utenti/registro/logica_registro.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

#include <QHash>

#include <algorithm>

namespace orv {

namespace {

std::optional<QDateTime> dataDi(const db::Map &data, const QString &chiave) {
    const auto it = data.constFind(chiave);
    // A date saved as text or as a number counts as missing; it is not converted.
    if (it == data.cend() || it->kind() != db::Value::Kind::Timestamp)
        return std::nullopt;
    return it->toDateTime();
}

// Makes each detail printable as it is: the integer 12 gives "12", an instant its Rome date and
// time. Kinds without a case of their own fall to debugString.
QString testoDi(const db::Value &v) {
    switch (v.kind()) {
    case db::Value::Kind::Null:
        return {};
    case db::Value::Kind::String:
        return v.toString();
    case db::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case db::Value::Kind::Integer:
        return QString::number(v.toInteger());
    case db::Value::Kind::Double:
        return QString::number(v.toDouble());
    case db::Value::Kind::Timestamp:
        return dateTimeFormat(QStringLiteral("dd/MM/yyyy HH:mm"),
                              v.toDateTime().toTimeZone(core::romeTimeZone()));
    default:
        return v.debugString();
    }
}

// Days are Rome's, whatever zone the stored instant was read in.
QDate giornoDi(const QDateTime &d) {
    // In winter Rome is one hour ahead of UTC, so 2 February 23:30 UTC belongs to 3 February.
    return core::romeDate(d);
}

// dd/mm/yyyy, the year written in full.
QString dataBreve(const QDateTime &d) {
    const QDate g = giornoDi(d);
    return QStringLiteral("%1/%2/%3")
        .arg(g.day(), 2, 10, QLatin1Char('0'))
        .arg(g.month(), 2, 10, QLatin1Char('0'))
        .arg(g.year());
}

} // namespace

VoceRegistro VoceRegistro::fromMap(const db::Map &data) {
    VoceRegistro v;
    v.azione = data.value(QStringLiteral("azione")).toString();
    v.operatoreEmail = data.value(QStringLiteral("operatoreEmail")).toString();
    v.dataInizio = dataDi(data, QStringLiteral("dataInizio"));
    v.dataFine = dataDi(data, QStringLiteral("dataFine"));
    v.timestamp = dataDi(data, QStringLiteral("timestamp"));
    const db::Map dettagli = data.value(QStringLiteral("dettagli")).toMap();
    // The target is a QMap, so the details come out in key order, whatever order they were stored
    // in.
    for (auto it = dettagli.cbegin(); it != dettagli.cend(); ++it)
        v.dettagli.insert(it.key(), testoDi(it.value()));
    return v;
}

bool riguardaGiorno(const VoceRegistro &voce, const QDateTime &giorno) {
    if (!voce.dataInizio || !voce.dataFine)
        return false;
    const QDate g = giornoDi(giorno);
    // Days are compared, not instants: a period ending on 7 February at 00:00 still covers 7
    // February at 18:00. If the end precedes the start, no day matches.
    return giornoDi(*voce.dataInizio) <= g && g <= giornoDi(*voce.dataFine);
}

QList<VoceRegistro> ordinaConGiornoInCima(const QList<VoceRegistro> &voci,
                                          const QDateTime &giorno) {
    QList<VoceRegistro> delGiorno, altre;
    for (const VoceRegistro &v : voci)
        (riguardaGiorno(v, giorno) ? delGiorno : altre).append(v);
    const auto piuRecente = [](const VoceRegistro &a, const VoceRegistro &b) {
        // An entry with a timestamp goes before one without; two without are equal, as the sort's
        // strict ordering requires. Stamps 10:00, none, 12:00 become 12:00, 10:00, none.
        if (!a.timestamp || !b.timestamp)
            return a.timestamp.has_value() && !b.timestamp.has_value();
        return *a.timestamp > *b.timestamp;
    };
    // Stable, so entries that compare equal keep the order they were read in.
    std::stable_sort(delGiorno.begin(), delGiorno.end(), piuRecente);
    std::stable_sort(altre.begin(), altre.end(), piuRecente);
    return delGiorno + altre;
}

QString etichettaAzione(const QString &azione) {
    static const QHash<QString, QString> etichette = {
        {QStringLiteral("inserimento_ferie"), QStringLiteral("Ferie inserite")},
        {QStringLiteral("inserimento_assenza"), QStringLiteral("Assenza inserita")},
        {QStringLiteral("elimina_assenza"), QStringLiteral("Assenza eliminata")},
        {QStringLiteral("elimina_ferie"), QStringLiteral("Ferie eliminate")},
        {QStringLiteral("riduci_ferie"), QStringLiteral("Ferie ridotte")},
        {QStringLiteral("protocollo_assenza"), QStringLiteral("Protocollo aggiornato")},
        {QStringLiteral("aggiunta_timbratura"), QStringLiteral("Timbratura aggiunta")},
        {QStringLiteral("rimozione_timbratura"), QStringLiteral("Timbratura rimossa")},
    };
    // The code is also the fallback, so an action missing from the table shows its raw code in the
    // card's title.
    return etichette.value(azione, azione);
}

QString descrizionePeriodo(const VoceRegistro &voce) {
    if (!voce.dataInizio || !voce.dataFine)
        return {};
    if (giornoDi(*voce.dataInizio) == giornoDi(*voce.dataFine))
        return dataBreve(*voce.dataInizio);
    return QStringLiteral("dal ") + dataBreve(*voce.dataInizio) + QStringLiteral(" al ") +
           dataBreve(*voce.dataFine);
}

} // namespace orv
