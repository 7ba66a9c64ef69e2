/*
 * Streams the proposed documents a user may review, and uploads, classifies, saves and closes
 * them. The reading side turns the signed-in user's record into a perimeter, the perimeter into
 * database queries, and their results into one list, from which the counter is also taken. The
 * writing side reports expected failures as values rather than exceptions: a status, an `errore`
 * text or an optional reason. A new file must be uploaded before the classification call, which
 * receives its storage path and not its bytes.
 */
#include "rspp/archivista/archivista_backend.h"

#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/diario_azioni/diario_azioni.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/call_cloud_function.h"
#include "platform/core/clock.h"
#include "platform/core/stream_ops.h"
#include "platform/storage/file_storage.h"
#include "rspp/documenti_archivio.h"

#include <QDebug>
#include <QUrl>

#include <vector>

namespace orv::archivista {

namespace {

using Lista = QList<PropostaDocumento>;

const QString kRaccolta = QStringLiteral("documentiProposti");

db::CollectionReference raccolta() {
    return db::Database::collection(kRaccolta);
}

// What decides the queries of one user: a record that changes none of it
// keeps the queries running.
struct Perimetro {
    // False while there is no user record. This keeps "nobody known", which gets an empty list
    // without a query, apart from a user whose perimeter holds no companies.
    bool conRecord = false;
    bool amministratore = false;
    QString uid;
    QList<QStringList> blocchi;

    bool operator==(const Perimetro &) const = default;
};

Perimetro perimetroDi(const std::optional<UsersRecord> &record) {
    Perimetro p;
    if (!record)
        return p;
    p.conRecord = true;
    p.uid = record->reference().id();
    const QString livello = record->livelloGestione();
    const std::optional<QStringList> aziende = aziendePerimetroRevisione(
        isAmministratore(livello), record->azienda(), record->aziendeGestiteRspp(),
        record->aziendeSeguiteMedico(), record->isRspp(), livello);
    // No list at all means no limit on companies, and so an administrator. An empty list is a
    // different case: the user is limited and has no company.
    p.amministratore = !aziende.has_value();
    if (aziende)
        p.blocchi = blocchiDa(*aziende);
    // The companies are split into blocks because a Firestore `In` filter takes a limited number
    // of values.
    return p;
}

core::Stream<Lista> proposteDove(QueryBuilder filtro) {
    RecordBuilder<PropostaDocumento> daDoc =
        [](const db::DocumentSnapshot &doc) -> core::Result<PropostaDocumento> {
        return PropostaDocumento::daMappa(doc.id(), doc.data());
    };
    return queryCollection<PropostaDocumento>(raccolta(), daDoc, std::move(filtro));
}

// Picks the queries for a perimeter: none without a record, one unfiltered for an administrator,
// otherwise one for the user's own uploads plus one per block. Three blocks therefore make four
// queries. The own uploads are asked for separately so that they appear even when their company is
// outside the perimeter.
core::Stream<Lista> proposteDelPerimetro(const Perimetro &p) {
    if (!p.conRecord)
        return core::Stream<Lista>::just(Lista());
    if (p.amministratore)
        return core::map(proposteDove({}), [](const Lista &l) { return unisciProposte({l}); });
    std::vector<core::Stream<Lista>> query;
    const QString uid = p.uid;
    query.push_back(proposteDove(
        [uid](db::Query q) { return q.where("caricatoDa", db::Op::Equal, db::Value(uid)); }));
    for (const QStringList &blocco : p.blocchi) {
        db::Array valori;
        for (const QString &azienda : blocco)
            valori.append(db::Value(azienda));
        query.push_back(proposteDove(
            [valori](db::Query q) { return q.where("azienda", db::Op::In, db::Value(valori)); }));
    }
    // A proposal the user uploaded for a company of the perimeter comes back from two queries, so
    // the lists go through `unisciProposte` together instead of being joined end to end.
    return core::map(core::combineLatest(std::move(query)), [](const std::vector<Lista> &liste) {
        return unisciProposte(QList<Lista>(liste.begin(), liste.end()));
    });
}

QString testoDi(const QVariant &valore) {
    return isNullValue(valore) ? QString() : valueText(valore);
}

// A missing map, a missing key and a null value all give no value, so callers need not tell them
// apart.
std::optional<QString> testoFacoltativo(const std::optional<ResultMap> &mappa, const QString &k) {
    if (!mappa || !mappa->contains(k) || isNullValue(mappa->value(k)))
        return std::nullopt;
    return valueText(mappa->value(k));
}

} // namespace

core::Stream<QList<PropostaDocumento>> proposteAperte() {
    // The record in memory first: the shared record stream may take a while
    // to give its first value to a new listener.
    const core::Stream<std::optional<UsersRecord>> record =
        core::startWith(authenticatedUserStream(), currentUserRecord());
    // The comparison is made on the perimeter, not on the record: a change to a field that
    // `perimetroDi` does not read leaves the running queries alone, while a real change makes
    // `switchMap` replace them.
    const core::Stream<Perimetro> perimetri = core::distinct(core::map(record, &perimetroDi));
    return core::switchMap(perimetri, &proposteDelPerimetro);
}

core::Stream<int> contatoreDaRivedere() {
    return core::map(proposteAperte(), [](const Lista &l) { return int(l.size()); });
}

// Updates just the proposal and its modification time, leaving the document's other fields as they
// are. The time is set by the server, so it does not depend on the device's clock.
QCoro::Task<core::Status> salvaProposta(QString id, PropostaSibe proposta) {
    const db::Map campi{{QStringLiteral("proposta"), db::Value(proposta.aMappa())},
                        {QStringLiteral("aggiornatoIl"), db::FieldValue::serverTimestamp()}};
    const db::DocumentReference documento = raccolta().doc(id);
    QCoro::Task<core::Status> scrittura = firestore().update(documento, campi);
    co_return co_await std::move(scrittura);
}

// The stages reported are `inCoda`, then `inLettura` once the file is stored, then `pronto`;
// `errore` replaces the next stage when the upload or the classification fails. With no companies
// it returns an error before reporting a stage.
QCoro::Task<EsitoClassifica> caricaEClassifica(QStringList aziende, QByteArray byte,
                                               QString nomeFile,
                                               std::function<void(StatoCaricamento)> onStato) {
    const auto avvisa = [&onStato](StatoCaricamento stato) {
        if (onStato)
            onStato(stato);
    };
    EsitoClassifica esito;
    if (aziende.isEmpty()) {
        esito.errore = QStringLiteral("Nessuna azienda nell'ambito");
        co_return esito;
    }
    // The path is computed once because it contains the current time: upload, classification and
    // removal must all name the same file.
    const QString percorso = percorsoStorageDocumento(aziende.first(), nomeFile,
                                                      core::clock().now().toMSecsSinceEpoch());
    avvisa(StatoCaricamento::inCoda);

    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    const QString tipo =
        estensioneDi(nomeFile).isEmpty() ? QString() : storage::contentTypeFor(nomeFile);
    // The lambda is itself a coroutine, and its captures live in the closure rather than in the
    // coroutine's frame. The closure must therefore stay alive until the upload has finished.
    std::function<QCoro::Task<core::Result<QUrl>>()> passo =
        [archivio, percorso, byte, tipo]() -> QCoro::Task<core::Result<QUrl>> {
        if (!archivio)
            co_return core::Error{QStringLiteral("unavailable"),
                                  QStringLiteral("Archivio dei file non disponibile")};
        QCoro::Task<core::Result<QUrl>> invio = archivio->upload(percorso, byte, tipo);
        co_return co_await std::move(invio);
    };
    // A refused upload arrives as a result, not as an exception, so the journal needs this
    // function to recognise it. Success gives no value; a missing archive gives "unavailable:
    // Archivio dei file non disponibile".
    std::function<std::optional<QString>(const core::Result<QUrl> &)> valuta =
        [](const core::Result<QUrl> &r) -> std::optional<QString> {
        if (r.ok())
            return std::nullopt;
        return r.error().code + QStringLiteral(": ") + r.error().message;
    };
    const QVariantMap dettagli{{QStringLiteral("contesto"), QStringLiteral("archivista")}};
    QCoro::Task<core::Result<QUrl>> registrato = DiarioAzioni::registra<core::Result<QUrl>>(
        QStringLiteral("upload_documento"), passo, dettagli, valuta);
    const core::Result<QUrl> caricato = co_await std::move(registrato);
    if (!caricato.ok()) {
        avvisa(StatoCaricamento::errore);
        const core::Error &e = caricato.error();
        esito.errore =
            QStringLiteral("caricamento rifiutato: ") + (e.message.isEmpty() ? e.code : e.message);
        co_return esito;
    }

    avvisa(StatoCaricamento::inLettura);
    // The server gets all the companies of the scope, although the storage path was built from the
    // first one alone.
    const ResultMap argomenti{{QStringLiteral("aziende"), aziende},
                              {QStringLiteral("percorsoStorage"), percorso},
                              {QStringLiteral("nomeFile"), nomeFile}};
    QCoro::Task<ResultMap> chiamata =
        callCloudFunction(QStringLiteral("classificaDocumenti"), argomenti, 540, 0);
    const ResultMap risultato = co_await std::move(chiamata);
    if (risultato.isSuccess()) {
        avvisa(StatoCaricamento::pronto);
        // A success without readable data still counts as `pronto`; the proposal id and the state
        // then have no value.
        const std::optional<ResultMap> dati = asResultMap(risultato.value(QStringLiteral("data")));
        esito.propostaId = testoFacoltativo(dati, QStringLiteral("propostaId"));
        esito.stato = testoFacoltativo(dati, QStringLiteral("stato"));
        co_return esito;
    }
    // Nothing will read a file the assistant could not classify.
    if (archivio) {
        QCoro::Task<core::Status> rimozione = archivio->remove(percorso);
        const core::Status rimosso = co_await std::move(rimozione);
        // A failed removal is only logged, so the caller still receives the reason the
        // classification failed.
        if (!rimosso.ok())
            qWarning().noquote() << QStringLiteral("Carica con Sibe: file non rimosso ") + percorso;
    }
    avvisa(StatoCaricamento::errore);
    esito.errore = _motivo(risultato);
    co_return esito;
}

// Confirms or discards a proposal. No value means success; a returned text, even an empty one,
// means failure, so callers must test the optional and not the text.
QCoro::Task<std::optional<QString>> chiudiProposta(bool conferma, QString propostaId,
                                                   std::optional<PropostaSibe> proposta) {
    ResultMap argomenti{{QStringLiteral("propostaId"), propostaId},
                        {QStringLiteral("azione"),
                         conferma ? QStringLiteral("conferma") : QStringLiteral("scarta")}};
    // The user's choice goes along only with a confirmation. A proposal passed while discarding is
    // ignored.
    if (conferma && proposta)
        argomenti.insert(QStringLiteral("scelta"), mapFromFirestore(proposta->sceltaPerConferma()));
    QCoro::Task<ResultMap> chiamata =
        callCloudFunction(QStringLiteral("confermaDocumentoProposto"), argomenti, 60, 0);
    const ResultMap risultato = co_await std::move(chiamata);
    if (risultato.isSuccess())
        co_return std::nullopt;
    co_return _motivo(risultato);
}

// Two codes get a fixed text before the server's own message is considered. For other codes the
// message is used, or the bare code when there is none; the result is empty when both are missing.
QString _motivo(const ResultMap &risultato) {
    const QString codice = testoDi(risultato.value(QStringLiteral("errorCode")));
    if (codice == QLatin1String("deadline-exceeded"))
        return QStringLiteral("Sibe non ha risposto in tempo: riprova con un file più piccolo");
    if (codice == QLatin1String("unauthenticated"))
        return QStringLiteral("non autenticato: esci e rientra nell'app");
    const QString errore = testoDi(risultato.value(QStringLiteral("error")));
    return errore.isEmpty() ? codice : errore;
}

} // namespace orv::archivista
