/*
 * Defines how journal entries are cleaned, closed, stored as JSON, filtered and turned into upload
 * documents. New and loaded entries pass through the same constructor, which reduces the details
 * to plain values of limited size. Closing an entry gives a changed copy and leaves the original
 * as it was. The list functions likewise return new lists, so a queue step can decode the stored
 * text, chain them and encode the result.
 */
#include "components/diario_azioni/voce_diario.h"

#include "backend/schema/util/firestore_util.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <utility>

namespace orv {

namespace {

const QString kInCorso = QStringLiteral("in_corso");
const QString kFile = QStringLiteral("<file>");
// 90 days of 86400 seconds. It serves both as the age limit of stored entries and as the lifetime
// written into the uploaded document.
constexpr qint64 kNovantaGiorniSecondi = 7776000;
// Counted in UTF-16 units of the compact JSON text, not in entries or bytes.
constexpr int kMassimoDettagli = 2000;
constexpr int kMassimoErrore = 500;
// The whole range of dates a timestamp can hold (about 285 000 years each way).
constexpr double kMassimoMillisecondi = 8.64e15;

// Only for values that are not finite; a finite number would come out as one of the infinities.
QString testoNumero(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

// Reduces a value, through nested maps and lists, to null, text, truth value, number, map or list,
// which JSON can hold. Running it again on its own output changes nothing, which matters because
// loaded entries are cleaned once more by the constructor.
QVariant sanificaValore(const QVariant &v) {
    if (!v.isValid() || v.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Bool:
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d))
            return v;
        // JSON has no form for NaN or the infinities, so they are kept as text rather than lost.
        return testoNumero(d);
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            out.insert(it.key(), sanificaValore(*it));
        return out;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QVariantList out;
        for (const QVariant &e : v.toList())
            out << sanificaValore(e);
        return out;
    }
    default:
        // Other types are stored as text where Qt can convert them; otherwise only the type's name
        // is kept, to show that a value was there.
        if (v.canConvert<QString>())
            return v.toString();
        return QString::fromLatin1(v.metaType().name());
    }
}

QString jsonDi(const QVariantMap &map) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QVariantMap limitaDettagli(const QVariantMap &dettagli) {
    // Details that are too long are replaced as a whole: 2000 units pass, 2001 leave just the
    // marker. Cutting the text instead would break the JSON.
    if (jsonDi(dettagli).size() > kMassimoDettagli)
        return {{QStringLiteral("dettagliTroncati"), true}};
    return dettagli;
}

// A text that may be missing or null; anything else rejects the object.
bool testoFacoltativo(const QJsonObject &json, const char *chiave, QString &out) {
    const QJsonValue v = json.value(QLatin1String(chiave));
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// Every match of `re` in `testo` replaced by what `sostituto` makes of it.
QString sostituisci(const QString &testo, const QRegularExpression &re,
                    const std::function<QString(const QRegularExpressionMatch &)> &sostituto) {
    QString out;
    qsizetype da = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(testo);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one unchanged. The replacement goes
        // straight to the output and is not searched again, so it cannot cause further matches.
        out += testo.mid(da, m.capturedStart() - da);
        out += sostituto(m);
        da = m.capturedEnd();
    }
    out += testo.mid(da);
    return out;
}

QString sostituisciGruppo(const QString &testo, const QRegularExpression &re) {
    return sostituisci(testo, re, [](const QRegularExpressionMatch &m) -> QString {
        return m.captured(1) + kFile;
    });
}

QString sostituisciIndirizzi(const QString &testo, const QRegularExpression &re) {
    return sostituisci(testo, re, [](const QRegularExpressionMatch &m) -> QString {
        QString indirizzo = m.captured(0);
        // The query goes first, so that a slash inside it is not taken for the last separator; its
        // parameters do not reach the stored text.
        const qsizetype domanda = indirizzo.indexOf(QLatin1Char('?'));
        if (domanda >= 0)
            indirizzo.truncate(domanda);
        const qsizetype barra = indirizzo.lastIndexOf(QLatin1Char('/'));
        const qsizetype codificata =
            indirizzo.lastIndexOf(QLatin1String("%2f"), -1, Qt::CaseInsensitive);
        // The cut lies just after the later separator: one character past "/" or three past "%2F".
        // Zero stands for neither found.
        const qsizetype taglio =
            std::max(barra >= 0 ? barra + 1 : 0, codificata >= 0 ? codificata + 3 : 0);
        // An address that ends in a separator has no file name to hide and is returned without its
        // query only.
        if (taglio > 0 && taglio < indirizzo.size())
            return indirizzo.left(taglio) + kFile;
        return indirizzo;
    });
}

} // namespace

// Only the details are changed on the way in. The error text is taken as given, since its cleaning
// happens in chiudiFallita.
VoceDiario::VoceDiario(QString id, QString azione, QString esito, QString errore,
                       QDateTime timestampTentativo, const QVariantMap &dettagli, QString uid,
                       QString idUtente, QString azienda, QString piattaforma, QString versioneApp)
    : m_id(std::move(id))
    , m_azione(std::move(azione))
    , m_esito(std::move(esito))
    , m_errore(std::move(errore))
    , m_timestampTentativo(std::move(timestampTentativo))
    , m_dettagli(sanificaDettagli(dettagli))
    , m_uid(std::move(uid))
    , m_idUtente(std::move(idUtente))
    , m_azienda(std::move(azienda))
    , m_piattaforma(std::move(piattaforma))
    , m_versioneApp(std::move(versioneApp)) {}

bool VoceDiario::finalizzata() const {
    // Any outcome other than "in_corso" counts as finished, including "interrotta" and texts read
    // from the store that this code does not know.
    return m_esito != kInCorso;
}

VoceDiario VoceDiario::chiudiRiuscita() const {
    return con(QStringLiteral("riuscita"), QString());
}

VoceDiario VoceDiario::chiudiFallita(const QString &testo) const {
    return con(QStringLiteral("fallita"), troncaErrore(sanificaErrore(testo)));
}

// Without an error argument the old text is kept, as for interrupted entries; an empty text clears
// it, as for successful ones.
VoceDiario VoceDiario::con(const QString &esito, std::optional<QString> errore) const {
    VoceDiario copia = *this;
    copia.m_esito = esito;
    if (errore)
        copia.m_errore = *errore;
    return copia;
}

QJsonObject VoceDiario::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id);
    o.insert(QStringLiteral("azione"), m_azione);
    o.insert(QStringLiteral("esito"), m_esito);
    o.insert(QStringLiteral("errore"), m_errore);
    // JSON numbers are doubles, so the time is stored as whole milliseconds since the epoch and
    // fromJson demands a whole number back.
    o.insert(QStringLiteral("timestampTentativo"),
             double(m_timestampTentativo.toMSecsSinceEpoch()));
    o.insert(QStringLiteral("dettagli"), QJsonObject::fromVariantMap(m_dettagli));
    o.insert(QStringLiteral("uid"), m_uid);
    o.insert(QStringLiteral("idUtente"), m_idUtente);
    o.insert(QStringLiteral("azienda"), m_azienda);
    o.insert(QStringLiteral("piattaforma"), m_piattaforma);
    o.insert(QStringLiteral("versioneApp"), m_versioneApp);
    return o;
}

// Accepts or rejects an entry as a whole: id, action, outcome, uid and time must be there with the
// right type, while the remaining fields may be missing or null.
std::optional<VoceDiario> VoceDiario::fromJson(const QJsonObject &json) {
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue azione = json.value(QLatin1String("azione"));
    const QJsonValue esito = json.value(QLatin1String("esito"));
    const QJsonValue uid = json.value(QLatin1String("uid"));
    const QJsonValue ts = json.value(QLatin1String("timestampTentativo"));
    if (!id.isString() || !azione.isString() || !esito.isString() || !uid.isString())
        return std::nullopt;
    if (!ts.isDouble())
        return std::nullopt;
    const double ms = ts.toDouble();
    // The bound lies below 2^53, about 9.007e15, so each whole number within it is exact as a
    // double and the cast to qint64 below cannot overflow. A value such as 1.5 is refused.
    if (!std::isfinite(ms) || std::floor(ms) != ms || std::abs(ms) > kMassimoMillisecondi)
        return std::nullopt;
    QString errore, idUtente, azienda, piattaforma, versione;
    if (!testoFacoltativo(json, "errore", errore) ||
        !testoFacoltativo(json, "idUtente", idUtente) ||
        !testoFacoltativo(json, "azienda", azienda) ||
        !testoFacoltativo(json, "piattaforma", piattaforma) ||
        !testoFacoltativo(json, "versioneApp", versione))
        return std::nullopt;
    QVariantMap dettagli;
    const QJsonValue d = json.value(QLatin1String("dettagli"));
    // Missing or null details leave the map empty; a list, text or number in their place rejects
    // the entry.
    if (d.isObject())
        dettagli = d.toObject().toVariantMap();
    else if (!d.isUndefined() && !d.isNull())
        return std::nullopt;
    return VoceDiario(id.toString(), azione.toString(), esito.toString(), errore,
                      QDateTime::fromMSecsSinceEpoch(qint64(ms)), dettagli, uid.toString(),
                      idUtente, azienda, piattaforma, versione);
}

QVariantMap sanificaDettagli(const QVariantMap &dettagli) {
    QVariantMap out;
    for (auto it = dettagli.cbegin(); it != dettagli.cend(); ++it)
        out.insert(it.key(), sanificaValore(*it));
    // The size is checked after cleaning, so it is measured on the values that will really be
    // stored.
    return limitaDettagli(out);
}

QString sanificaErrore(const QString &testo) {
    static const QRegularExpression gs(QStringLiteral(R"((gs://[^\s]*/)[^/\s]+)"));
    static const QRegularExpression download(
        QStringLiteral(R"(https://firebasestorage\.googleapis\.com[^\s]*)"));
    static const QRegularExpression oggetto(QStringLiteral(R"(((?:assenze|rspp)/[^\s]*/)[^/\s]+)"));
    QString out = testo;
    if (gs.isValid())
        out = sostituisciGruppo(out, gs);
    if (download.isValid())
        out = sostituisciIndirizzi(out, download);
    if (oggetto.isValid())
        out = sostituisciGruppo(out, oggetto);
    return out;
}

QString troncaErrore(const QString &testo) {
    // A text of exactly 500 units is kept whole.
    return testo.size() > kMassimoErrore ? testo.left(kMassimoErrore) : testo;
}

// Does not fail: no text, or a text that is not a JSON array, gives an empty list, and one bad
// element costs only itself. The order of the rest is kept.
QList<VoceDiario> decodificaVoci(const std::optional<QString> &testo) {
    QList<VoceDiario> voci;
    if (!testo || testo->isEmpty())
        return voci;
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(testo->toUtf8(), &errore);
    if (errore.error != QJsonParseError::NoError || !doc.isArray()) {
        qWarning("Diario azioni: elenco salvato illeggibile, ignorato");
        return voci;
    }
    for (const QJsonValue &elemento : doc.array()) {
        std::optional<VoceDiario> voce;
        if (elemento.isObject())
            voce = VoceDiario::fromJson(elemento.toObject());
        if (voce)
            voci << *voce;
        else
            qWarning("Diario azioni: voce salvata illeggibile, saltata");
    }
    return voci;
}

QString codificaVoci(const QList<VoceDiario> &voci) {
    QJsonArray array;
    for (const VoceDiario &v : voci)
        array.append(v.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<VoceDiario> applicaCap(const QList<VoceDiario> &voci) {
    if (voci.size() > kMassimoVociDiario)
        return voci.mid(voci.size() - kMassimoVociDiario);
    return voci;
}

QList<VoceDiario> daSincronizzare(const QList<VoceDiario> &voci, const QString &uidCorrente) {
    QList<VoceDiario> out;
    // Without this, an empty current uid would match entries that were themselves made without a
    // uid.
    if (uidCorrente.isEmpty())
        return out;
    for (const VoceDiario &v : voci) {
        if (v.finalizzata() && v.uid() == uidCorrente)
            out << v;
    }
    return out;
}

QList<VoceDiario> marcaOrfaneInterrotte(const QList<VoceDiario> &voci) {
    QList<VoceDiario> out;
    // Only open entries change; their error text and time stay as they were.
    for (const VoceDiario &v : voci)
        out << (v.finalizzata() ? v : v.con(QStringLiteral("interrotta")));
    return out;
}

QList<VoceDiario> scartaInutilizzabili(const QList<VoceDiario> &voci, const QDateTime &adesso) {
    const QDateTime limite = adesso.addSecs(-kNovantaGiorniSecondi);
    QList<VoceDiario> out;
    for (const VoceDiario &v : voci) {
        // An entry needs a uid and a company to be kept. The comparison is strict, so one that is
        // exactly 90 days old is dropped as well.
        if (!v.uid().isEmpty() && !v.azienda().isEmpty() && v.timestampTentativo() > limite)
            out << v;
    }
    return out;
}

db::Map docFirestoreDiario(const VoceDiario &voce) {
    db::Map doc;
    doc.insert(QStringLiteral("azione"), voce.azione());
    doc.insert(QStringLiteral("esito"), voce.esito());
    // The field is left out when there is no error, instead of being written as an empty text.
    if (!voce.errore().isEmpty())
        doc.insert(QStringLiteral("errore"), voce.errore());
    doc.insert(QStringLiteral("timestampTentativo"), db::Value(voce.timestampTentativo()));
    doc.insert(QStringLiteral("dettagli"), db::Value(mapToFirestore(voce.dettagli())));
    doc.insert(QStringLiteral("uid"), voce.uid());
    doc.insert(QStringLiteral("idUtente"), voce.idUtente());
    doc.insert(QStringLiteral("azienda"), voce.azienda());
    doc.insert(QStringLiteral("piattaforma"), QString::fromLatin1(kPiattaformaDiario));
    doc.insert(QStringLiteral("versioneApp"), voce.versioneApp());
    // Counted from the attempt, not from the upload: an entry uploaded 10 days after its attempt
    // has 80 days left.
    doc.insert(QStringLiteral("scadeIl"),
               db::Value(voce.timestampTentativo().addSecs(kNovantaGiorniSecondi)));
    return doc;
}

} // namespace orv
