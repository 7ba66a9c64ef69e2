/*
 * Wraps server functions as typed coroutines. Each one builds an argument map and names the
 * function; chiamataAmministrazione() makes the call and reduces the answer to a status, except in
 * esterniPerAzienda(), which needs the data itself. Nothing is stored between calls.
 */
#include "amministrazione/amministrazione_server.h"

#include "amministrazione/gestione_abbonamenti/conti_azienda.h"
#include "custom_code/actions/call_cloud_function.h"
#include "custom_code/actions/mostra_esito_cf.h"

#include <QVariantList>

namespace orv {

namespace {

// Parameters are taken by value so that they live in the coroutine's frame for the whole wait,
// whatever happens to the caller's own objects.
QCoro::Task<core::Status> chiamataAmministrazione(QString funzione, ResultMap argomenti) {
    const ResultMap esito = co_await callCloudFunction(funzione, argomenti, 60, 0);
    co_return statoEsitoCF(esito);
}

} // namespace

QCoro::Task<core::Status> creaDocAzienda(QString azienda) {
    const ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("creaDocAzienda")},
                              {QStringLiteral("azienda"), azienda}};
    const QString funzione = QStringLiteral("gestisciListe");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

QCoro::Task<core::Status> salvaGruppoAzienda(QString azienda, QStringList gruppo) {
    // Order and duplicates pass through unchanged. An empty group is sent as an empty list, not
    // left out.
    QVariantList lista;
    for (const QString &a : gruppo)
        lista << a;
    const ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("aggiornaAzienda")},
                              {QStringLiteral("azienda"), azienda},
                              {QStringLiteral("aziendeGrup"), lista}};
    const QString funzione = QStringLiteral("gestisciListe");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

QCoro::Task<core::Status> impostaFlagAzienda(QString azienda, QString chiave, bool valore) {
    // chiave becomes a key of the map itself, so it must not be "operazione" or "azienda", which
    // are already in use.
    const ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("aggiornaAzienda")},
                              {QStringLiteral("azienda"), azienda},
                              {chiave, valore}};
    const QString funzione = QStringLiteral("gestisciListe");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

// Adds nothing to the map: without its own "operazione" entry the call would go out with none,
// unlike in the wrappers above.
QCoro::Task<core::Status> inviaGestisciListe(ResultMap argomenti) {
    const QString funzione = QStringLiteral("gestisciListe");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

QCoro::Task<core::Status> assegnaCucina(QString azienda, QString cucina) {
    // There is no "operazione" entry, because the function is addressed by its own name.
    const ResultMap argomenti{{QStringLiteral("azienda"), azienda},
                              {QStringLiteral("cucina"), cucina}};
    const QString funzione = QStringLiteral("assegnaCucina");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

QCoro::Task<std::optional<QHash<QString, int>>> esterniPerAzienda() {
    // This function's selector key is "azione", not "operazione".
    const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("elenca")}};
    const QString funzione = QStringLiteral("gestisciIncarichi");
    // Calls the server directly, since a status would lose the counts that esterniDaRisposta()
    // reads from the answer.
    const ResultMap esito = co_await callCloudFunction(funzione, argomenti, 60, 0);
    co_return esterniDaRisposta(esito);
}

QCoro::Task<core::Status> impostaFlagSibe(QString uid, bool abilitato) {
    // The user is identified by "targetUid"; no company is sent.
    const ResultMap argomenti{{QStringLiteral("targetUid"), uid},
                              {QStringLiteral("abilitato"), abilitato}};
    const QString funzione = QStringLiteral("impostaFlagSibe");
    const core::Status esito = co_await chiamataAmministrazione(funzione, argomenti);
    co_return esito;
}

} // namespace orv
