/*
 * Reads the assistant's proposal for a company from its live document and turns it into typed
 * values and Italian display text. Each snapshot passes through PropostaProfilo::daMappa, which
 * rejects a document with wrongly typed main fields and hands the single items to
 * VoceProfilo::daMappa. vociAperte then selects the items still to be decided and sorts them with
 * ordinaVoci. The remaining functions build labels and messages from these values without changing
 * them. The list of expected fields is shared: it decides both which items are shown and in what
 * order.
 */
#include "amministrazione/gestione_liste/profilo_azienda/proposta_profilo.h"

#include "backend/firestore.h"
#include "platform/core/stream_ops.h"
#include "platform/db/database.h"
#include "rspp/documenti_archivio.h"
#include "time_quadri/logica_assenze.h"

#include <algorithm>

namespace orv {

namespace {

// The order matters as well as the content: prevista uses the list as a filter, and ordinaVoci
// uses each position as the sort rank.
const QStringList kCampiPrevisti = {QStringLiteral("ateco"), QStringLiteral("incaricoRichiesto"),
                                    QStringLiteral("attestatoPerTutti"),
                                    QStringLiteral("gruppoTariffaInail")};

// Any stored value as text.
QString testo(const db::Value &v) {
    // Scalars become plain text, so a number stored where text is expected still reads well:
    // integer 3 gives "3". Null gives an empty string, and the remaining kinds fall back to their
    // debug form.
    switch (v.kind()) {
    case db::Value::Kind::String:
        return v.toString();
    case db::Value::Kind::Integer:
        return QString::number(v.toInteger());
    case db::Value::Kind::Double:
        return QVariant(v.toDouble()).toString();
    case db::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case db::Value::Kind::Null:
        return QString();
    default:
        return v.debugString();
    }
}

QString testo(const db::Map &m, const QString &chiave) {
    return m.contains(chiave) ? testo(m.value(chiave)) : QString();
}

std::optional<QDateTime> data(const db::Map &m, const QString &chiave) {
    const db::Value v = m.value(chiave);
    // Only a real timestamp is accepted; a date stored as text gives no value instead of being
    // parsed.
    if (v.kind() != db::Value::Kind::Timestamp)
        return std::nullopt;
    return v.toDateTime();
}

} // namespace

VoceProfilo VoceProfilo::daMappa(const db::Map &m) {
    VoceProfilo v;
    v.id = testo(m, QStringLiteral("id"));
    v.campo = testo(m, QStringLiteral("campo"));
    v.valore = testo(m, QStringLiteral("valore"));
    v.valoreEtichetta = testo(m, QStringLiteral("valoreEtichetta"));
    // A missing or null current value leaves the optional unset, so it stays distinct from a
    // stored empty string.
    if (m.contains(QStringLiteral("valoreAttuale")) &&
        !m.value(QStringLiteral("valoreAttuale")).isNull())
        v.valoreAttuale = testo(m, QStringLiteral("valoreAttuale"));
    const db::Value numero = m.value(QStringLiteral("numero"));
    // The range is checked on the double before the cast, so huge values never reach the
    // conversion to int. 2.7 passes and becomes 2, while 20.5 is dropped and the number stays
    // unset.
    if (numero.isNumber() && numero.toDouble() >= 1 && numero.toDouble() <= 20)
        v.numero = int(numero.toDouble());
    v.dettaglio = testo(m, QStringLiteral("dettaglio"));
    v.norma = testo(m, QStringLiteral("norma"));
    v.motivazione = testo(m, QStringLiteral("motivazione"));
    // The key is tested so that an item without a state keeps the default "aperta"; reading it
    // unconditionally would give empty text and close the item.
    if (m.contains(QStringLiteral("stato")))
        v.stato = testo(m, QStringLiteral("stato"));
    return v;
}

bool VoceProfilo::prevista() const {
    return kCampiPrevisti.contains(campo);
}

// Returns a changed copy and leaves the item itself untouched. The 1 to 20 range is applied only
// in daMappa, so the caller is responsible for n here.
VoceProfilo VoceProfilo::conNumero(int n) const {
    VoceProfilo copia = *this;
    copia.numero = n;
    return copia;
}

std::optional<PropostaProfilo> PropostaProfilo::daMappa(const db::Map &m) {
    const db::Value costo = m.value(QStringLiteral("costoUsd"));
    const db::Value voci = m.value(QStringLiteral("voci"));
    const db::Value fonti = m.value(QStringLiteral("fonti"));
    // Absent fields are accepted and take their defaults, but a field that is present with the
    // wrong type rejects the whole proposal. A null cost counts as present and is rejected too.
    if ((m.contains(QStringLiteral("costoUsd")) && !costo.isNumber()) ||
        (m.contains(QStringLiteral("voci")) && voci.kind() != db::Value::Kind::Array) ||
        (m.contains(QStringLiteral("fonti")) && fonti.kind() != db::Value::Kind::Array))
        return std::nullopt;
    PropostaProfilo p;
    p.stato = testo(m, QStringLiteral("stato"));
    p.quando = data(m, QStringLiteral("quando"));
    p.finitoIl = data(m, QStringLiteral("finitoIl"));
    p.sintesi = testo(m, QStringLiteral("sintesi"));
    p.motivo = testo(m, QStringLiteral("motivo"));
    p.costoUsd = costo.toDouble(0);
    // Elements that are not maps are skipped one by one, so a stray entry does not cost the rest
    // of the list.
    for (const db::Value &v : voci.toArray()) {
        if (v.kind() == db::Value::Kind::Map)
            p.voci << VoceProfilo::daMappa(v.toMap());
    }
    for (const db::Value &f : fonti.toArray()) {
        if (f.kind() == db::Value::Kind::Map)
            p.fonti << testoFonteProfilo(f.toMap());
    }
    return p;
}

bool PropostaProfilo::inCorsoVivo(const QDateTime &ora) const {
    // The limit is 900000 ms and exclusive: at 14 min 59 s the run is still live, at exactly 15
    // minutes it is not. Without a start time it is never live, so a run that stopped without
    // updating its state does not stay live forever.
    return inCorso() && quando && quando->msecsTo(ora) < 15LL * 60 * 1000;
}

QList<VoceProfilo> PropostaProfilo::vociAperte() const {
    QList<VoceProfilo> out;
    for (const VoceProfilo &v : voci) {
        // Items on other fields are left out even when open, because the page has no place for
        // them.
        if (v.aperta() && v.prevista())
            out << v;
    }
    return ordinaVoci(out);
}

// Counts over all items, including those on fields that vociAperte would leave out.
int PropostaProfilo::applicate() const {
    return int(std::count_if(voci.begin(), voci.end(), [](const VoceProfilo &v) {
        return v.stato == QLatin1String("applicata");
    }));
}

// The name is appended to a document path, where a slash would add a level and point to something
// else; Firestore also reserves "." and ".." as ids.
bool idDocumentoValido(const QString &nome) {
    return !nome.isEmpty() && !nome.contains(QLatin1Char('/')) && nome != QLatin1String(".") &&
           nome != QLatin1String("..");
}

core::Stream<std::optional<PropostaProfilo>> propostaProfilo(const QString &azienda) {
    // An unusable name yields one empty value and opens no listener, so subscribers still receive
    // an answer.
    if (!idDocumentoValido(azienda))
        return core::Stream<std::optional<PropostaProfilo>>::just(std::nullopt);
    const db::DocumentReference doc =
        db::Database::doc(QStringLiteral("profiliProposti/") + azienda);
    // A missing document and one that daMappa rejects both arrive as an empty optional;
    // subscribers cannot tell them apart.
    return core::map(firestore().snapshots(doc), [](const db::DocumentSnapshot &s) {
        if (!s.exists())
            return std::optional<PropostaProfilo>();
        return PropostaProfilo::daMappa(s.data());
    });
}

QString etichettaCampoProfilo(const QString &campo) {
    if (campo == QLatin1String("ateco"))
        return QStringLiteral("Codice ATECO");
    if (campo == QLatin1String("incaricoRichiesto"))
        return QStringLiteral("Incarico richiesto");
    if (campo == QLatin1String("attestatoPerTutti"))
        return QStringLiteral("Attestato per tutti i lavoratori");
    if (campo == QLatin1String("gruppoTariffaInail"))
        return QStringLiteral("Gruppo di tariffa INAIL");
    // An unknown field shows its raw name rather than an empty label.
    return campo;
}

QString costoIt(double costoUsd) {
    // QString::number writes a dot whatever the locale, so replacing it is enough for the Italian
    // form: 1.5 becomes "1,50 $".
    return QString::number(costoUsd, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" $");
}

QString messaggio(const EsitoProfiloCF &esito) {
    // Failure is tested first because a failed outcome can also have 0 items, which would
    // otherwise read as "nothing to change".
    if (!esito.ok())
        return QStringLiteral("Sibe non ha potuto fare il profilo: ") + esito.motivo;
    if (esito.voci == 0)
        return QStringLiteral("Sibe ha letto i documenti: il profilo è già come lo propone (") +
               costoIt(esito.costoUsd) + QLatin1Char(')');
    return QStringLiteral("Sibe propone ") + QString::number(esito.voci) + QLatin1Char(' ') +
           (esito.voci == 1 ? QStringLiteral("voce") : QStringLiteral("voci")) +
           QStringLiteral(" (") + costoIt(esito.costoUsd) + QStringLiteral("): rivedile qui sotto");
}

// Sorts its own copy by field rank, then by value. Fields outside the expected list get rank 99
// and go last, and the stable sort keeps equal items in their incoming order.
QList<VoceProfilo> ordinaVoci(QList<VoceProfilo> voci) {
    const auto posizione = [](const VoceProfilo &v) {
        const qsizetype i = kCampiPrevisti.indexOf(v.campo);
        return i < 0 ? 99 : int(i);
    };
    std::stable_sort(voci.begin(), voci.end(), [&](const VoceProfilo &a, const VoceProfilo &b) {
        if (posizione(a) != posizione(b))
            return posizione(a) < posizione(b);
        return db::compareStrings(a.valore, b.valore) < 0;
    });
    return voci;
}

QString descriviValoreProfilo(const VoceProfilo &v) {
    if (v.campo == QLatin1String("ateco"))
        return v.valore + (v.valoreEtichetta.isEmpty() ? QString()
                                                       : QStringLiteral(" · ") + v.valoreEtichetta);
    if (v.campo == QLatin1String("incaricoRichiesto")) {
        // A proposal without a usable number is shown as 1, which also selects the singular
        // "addetto".
        const int n = v.numero.value_or(1);
        return etichettaTipo(v.valore, QString()) + QStringLiteral(" · ") + QString::number(n) +
               (n == 1 ? QStringLiteral(" addetto") : QStringLiteral(" addetti"));
    }
    if (v.campo == QLatin1String("attestatoPerTutti"))
        return etichettaTipo(v.valore, QString());
    if (v.campo == QLatin1String("gruppoTariffaInail"))
        return v.valore +
               (v.valoreEtichetta.isEmpty() ? QString()
                                            : QStringLiteral(" · ") + v.valoreEtichetta) +
               (v.dettaglio.isEmpty() ? QString()
                                      : QStringLiteral(" (voce ") + v.dettaglio + QLatin1Char(')'));
    return v.valore;
}

std::optional<QString> descriviAttualeProfilo(const VoceProfilo &v) {
    // An empty current value is treated like an unset one, so no line reading just "oggi" appears.
    if (!v.valoreAttuale || v.valoreAttuale->isEmpty())
        return std::nullopt;
    if (v.campo == QLatin1String("incaricoRichiesto"))
        return QStringLiteral("oggi ") + *v.valoreAttuale +
               (*v.valoreAttuale == QLatin1String("1") ? QStringLiteral(" addetto")
                                                       : QStringLiteral(" addetti"));
    if (v.campo == QLatin1String("gruppoTariffaInail"))
        return QStringLiteral("oggi ") + *v.valoreAttuale;
    return *v.valoreAttuale;
}

QString testoFonteProfilo(const db::Map &fonte) {
    const QString voce = testo(fonte, QStringLiteral("voce"));
    QString etichetta;
    if (!voce.isEmpty()) {
        const std::optional<QString> assenza = etichettaSottocategoriaAssenza(voce);
        // Known sub-categories use their own label; others are derived from the key, so
        // "visura_camerale" becomes "VISURA CAMERALE". The copy is needed because replace changes
        // the string in place.
        etichetta = assenza ? *assenza
                            : QString(voce).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
    }
    QString out = etichetta + QLatin1Char(' ') + testo(fonte, QStringLiteral("dataEmissione"));
    if (fonte.contains(QStringLiteral("pagineInviate")))
        out += QStringLiteral(" (") + testo(fonte, QStringLiteral("pagineInviate")) +
               QStringLiteral(" pagine)");
    return out;
}

} // namespace orv
