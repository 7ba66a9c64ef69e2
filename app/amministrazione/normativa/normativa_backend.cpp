/*
 * Exposes the regulatory check as live Firestore streams and as coroutines that write or call the
 * server. The streams turn query snapshots into typed records, and where a single record is wanted
 * they map an empty list to none. The server calls go through DiarioAzioni::registra, which
 * receives the call as a function together with another that draws an outcome from the reply.
 * Replies come back as a ResultMap, and _motivo turns a failed one into the text handed to the
 * caller.
 */
#include "amministrazione/normativa/normativa_backend.h"

#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "custom_code/actions/call_cloud_function.h"
#include "platform/core/stream_ops.h"

namespace orv {

namespace {

const QString kControlli = QStringLiteral("controlliNormativi");

core::Result<ControlloNormativo> controlloDa(const db::DocumentSnapshot &doc) {
    return ControlloNormativo::daMappa(mapFromFirestore(doc.data()));
}

// Sorting on "quando" in descending order puts the newest check first, so the first element of the
// list is the answer. Firestore leaves documents without the sorted field out of the result, so a
// check lacking "quando" never appears here.
core::Stream<std::optional<ControlloNormativo>> primoControllo(QueryBuilder filtro) {
    QueryBuilder builder = [filtro](db::Query q) {
        // ultimoControllo passes an empty filter, which must be skipped rather than called; the
        // sort then applies to the whole collection.
        if (filtro)
            q = filtro(q);
        return q.orderBy("quando", db::Direction::Descending);
    };
    return core::map(queryCollection<ControlloNormativo>(db::Database::collection(kControlli),
                                                         controlloDa, builder, 1),
                     [](const QList<ControlloNormativo> &controlli) {
                         return controlli.isEmpty()
                                    ? std::optional<ControlloNormativo>()
                                    : std::optional<ControlloNormativo>(controlli.first());
                     });
}

// Shared path of applicaProposta and scartaProposta. azione serves twice: it is sent to the server
// as it stands, and it starts the journal name, so "applica" is recorded as
// "applica_proposta_normativa". Changing the word changes both. The parameters are taken by value
// because the coroutine may still need them after its caller has moved on.
QCoro::Task<std::optional<QString>> decidi(QString propostaId, QString azione) {
    const ResultMap argomenti{{QStringLiteral("propostaId"), propostaId},
                              {QStringLiteral("azione"), azione}};
    std::function<QCoro::Task<ResultMap>()> passo = [argomenti]() {
        return callCloudFunction(QStringLiteral("applicaPropostaNormativa"), argomenti, 60, 0);
    };
    std::function<std::optional<QString>(const ResultMap &)> esito = [](const ResultMap &r) {
        return esitoDaMappaCF(r);
    };
    QVariantMap dettagli{{QStringLiteral("propostaId"), propostaId}};
    QCoro::Task<ResultMap> chiamata = DiarioAzioni::registra<ResultMap>(
        azione + QStringLiteral("_proposta_normativa"), passo, dettagli, esito);
    const ResultMap risultato = co_await std::move(chiamata);
    if (risultato.isSuccess())
        co_return std::nullopt;
    // A failed reply with neither code nor error text gives an empty string here, which is still a
    // present value. Callers must therefore test whether the optional holds something, not whether
    // the text is empty.
    co_return _motivo(risultato);
}

} // namespace

core::Stream<std::optional<ControlloNormativo>> ultimoControllo() {
    return primoControllo({});
}

core::Stream<std::optional<ControlloNormativo>> ultimoControlloOk() {
    // An equality on "esito" combined with the sort on "quando" needs a composite index in
    // Firestore; renaming either field means a new index.
    return primoControllo([](db::Query q) {
        return q.where("esito", db::Op::Equal, db::Value(QStringLiteral("ok")));
    });
}

core::Stream<QList<PropostaNormativa>> proposteAperte() {
    RecordBuilder<PropostaNormativa> daDoc =
        [](const db::DocumentSnapshot &doc) -> core::Result<PropostaNormativa> {
        // The document id is passed beside the fields because doc.data() does not include it.
        return PropostaNormativa::daMappa(doc.id(), mapFromFirestore(doc.data()));
    };
    QueryBuilder aperte = [](db::Query q) {
        return q.where("stato", db::Op::Equal, db::Value(QStringLiteral("aperta")));
    };
    // The query asks for no order: ordinaProposte sorts the list again at every emission.
    return core::map(
        queryCollection<PropostaNormativa>(
            db::Database::collection(QStringLiteral("proposteNormative")), daDoc, aperte),
        [](const QList<PropostaNormativa> &p) { return ordinaProposte(p); });
}

core::Stream<std::optional<ListeRecord>> listeTutte() {
    QueryOptions options;
    options.queryBuilder = [](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value(QStringLiteral("TUTTE")));
    };
    // One record is requested, and the mapping below still covers the case where none matches.
    options.singleRecord = true;
    return core::map(queryListeRecord(options), [](const QList<ListeRecord> &records) {
        return records.isEmpty() ? std::optional<ListeRecord>()
                                 : std::optional<ListeRecord>(records.first());
    });
}

QCoro::Task<core::Status> salvaIntervallo(ListeRecord tutte, qint64 mesi) {
    // Only this field is named in the update, so the other settings in the record keep their
    // values.
    db::Map campi{{QStringLiteral("intervalloControlloNormativaMesi"), db::Value(mesi)}};
    QCoro::Task<core::Status> scrittura = firestore().update(tutte.reference(), campi);
    co_return co_await std::move(scrittura);
}

QCoro::Task<core::Result<EsitoControllo>> chiediControllo() {
    std::function<QCoro::Task<ResultMap>()> passo = []() {
        return callCloudFunction(QStringLiteral("controllaNormativa"), ResultMap{}, 540, 0);
    };
    std::function<std::optional<QString>(const ResultMap &)> esito = [](const ResultMap &r) {
        return esitoDaMappaCF(r);
    };
    QCoro::Task<ResultMap> chiamata = DiarioAzioni::registra<ResultMap>(
        QStringLiteral("controllo_normativa"), passo, QVariantMap{}, esito);
    const ResultMap risultato = co_await std::move(chiamata);
    // Every failure gets the same "failed-precondition" code, whatever code the server sent; what
    // tells one from another is the message from _motivo.
    if (!risultato.isSuccess())
        co_return core::Error{QStringLiteral("failed-precondition"), _motivo(risultato)};
    // A successful reply whose "data" is not a map still counts as a success:
    // EsitoControllo::daMappa is then given an empty map.
    const std::optional<ResultMap> dati = asResultMap(risultato.value(QStringLiteral("data")));
    co_return EsitoControllo::daMappa(dati ? dati->toVariantMap() : QVariantMap());
}

QCoro::Task<std::optional<QString>> applicaProposta(QString propostaId) {
    return decidi(std::move(propostaId), QStringLiteral("applica"));
}

QCoro::Task<std::optional<QString>> scartaProposta(QString propostaId) {
    return decidi(std::move(propostaId), QStringLiteral("scarta"));
}

// The code is looked at first, because two codes have a fixed text that wins over the server's
// own. Otherwise the error text is used, and the bare code when that text is empty. For example,
// code "internal" with no error text gives "internal".
QString _motivo(const ResultMap &risultato) {
    const QVariant codiceV = risultato.value(QStringLiteral("errorCode"));
    const QString codice = isNullValue(codiceV) ? QString() : valueText(codiceV);
    if (codice == QLatin1String("deadline-exceeded"))
        return QStringLiteral("Sibe non ha finito in tempo: riprova fra qualche minuto");
    if (codice == QLatin1String("unauthenticated"))
        return QStringLiteral("non autenticato: esci e rientra nell'app");
    const QVariant erroreV = risultato.value(QStringLiteral("error"));
    const QString errore = isNullValue(erroreV) ? QString() : valueText(erroreV);
    return errore.isEmpty() ? codice : errore;
}

} // namespace orv
