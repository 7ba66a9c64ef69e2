/*
 * Sends the company profile's operations to the server and turns the replies into small results
 * the interface can show. Each call passes through one helper that runs the cloud function inside
 * a journal entry and converts exceptions into a failed reply, so the callers have a single
 * failure path. Field changes, the employer and the decisions on proposed items share one server
 * function, told apart by the "operazione" argument, and return an optional text where no value
 * means success. The request for a proposal uses a different function and returns either the
 * parsed outcome or an error.
 */
#include "amministrazione/gestione_liste/profilo_azienda/server_profilo.h"

#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "custom_code/actions/call_cloud_function.h"

#include <functional>

namespace orv {

namespace {

// Null becomes an empty string, so callers need only one test for a missing text.
QString testoDi(const QVariant &v) {
    return isNullValue(v) ? QString() : v.toString();
}

// The call of a server function inside a journal entry judged by the server's outcome.
QCoro::Task<ResultMap> chiamataRegistrata(QString funzione, QString tipo, QVariantMap dettagli,
                                          ResultMap argomenti, int secondi) {
    // The name, arguments and limit are captured by value. The captures of a coroutine lambda live
    // in the closure and not in the coroutine's frame, so the closure has to stay alive until the
    // call ends.
    std::function<QCoro::Task<ResultMap>()> passo = [funzione, argomenti,
                                                     secondi]() -> QCoro::Task<ResultMap> {
        const ResultMap risultato = co_await callCloudFunction(funzione, argomenti, secondi, 0);
        co_return risultato;
    };
    const std::function<std::optional<QString>(const ResultMap &)> giudice =
        [](const ResultMap &r) { return esitoDaMappaCF(r); };
    ResultMap risultato;
    try {
        risultato =
            co_await DiarioAzioni::registra<ResultMap>(tipo, std::move(passo), dettagli, giudice);
    } catch (const std::exception &e) {
        // Gives an exception the same shape as a failed reply. The code "unknown" has no fixed
        // text in motivoGestisciListe, so the exception's own message is what the user reads, or
        // "unknown" if that message is empty.
        risultato = ResultMap{{QStringLiteral("success"), false},
                              {QStringLiteral("error"), QString::fromUtf8(e.what())},
                              {QStringLiteral("errorCode"), QStringLiteral("unknown")}};
    }
    co_return risultato;
}

} // namespace

// Two error codes have a fixed text that wins over the server's message. Otherwise the message is
// used, then the bare code; with neither, the result is an empty string.
QString motivoGestisciListe(const ResultMap &r) {
    const QString codice = testoDi(r.value(QStringLiteral("errorCode")));
    const QString errore = testoDi(r.value(QStringLiteral("error")));
    if (codice == QLatin1String("deadline-exceeded"))
        return QStringLiteral("Sibe non ha finito in tempo: riprova fra qualche minuto");
    if (codice == QLatin1String("unauthenticated"))
        return QStringLiteral("non autenticato: esci e rientra nell'app");
    return errore.isEmpty() ? codice : errore;
}

QCoro::Task<std::optional<QString>> gestisciListe(QString tipo, QVariantMap dettagli,
                                                  ResultMap argomenti) {
    const QString funzione = QStringLiteral("gestisciListe");
    const ResultMap r = co_await chiamataRegistrata(funzione, tipo, dettagli, argomenti, 60);
    if (r.isSuccess())
        co_return std::nullopt;
    // The text may be empty, yet the optional then still holds a value. Callers must test whether
    // there is a value, not whether the text is empty.
    co_return motivoGestisciListe(r);
}

QCoro::Task<std::optional<QString>> aggiornaProfilo(QString azienda, ResultMap modifiche) {
    // The journal gets the names of the changed fields and not their new values: changes to two
    // keys "a" and "b" are noted as "a,b".
    const QVariantMap dettagli{{QStringLiteral("azienda"), azienda},
                               {QStringLiteral("campi"), modifiche.keys().join(QLatin1Char(','))}};
    ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("aggiornaAzienda")},
                        {QStringLiteral("azienda"), azienda}};
    // The changes sit at the same level as "operazione" and "azienda", so a change must not use
    // either of those names as its key.
    for (const ResultMap::Entry &e : modifiche.entries())
        argomenti.insert(e.first, e.second);
    const QString tipo = QStringLiteral("modifica_profilo_azienda");
    const std::optional<QString> esito = co_await gestisciListe(tipo, dettagli, argomenti);
    co_return esito;
}

QCoro::Task<std::optional<QString>> impostaDatore(QString azienda, QString uid) {
    const QVariantMap dettagli{{QStringLiteral("azienda"), azienda}, {QStringLiteral("uid"), uid}};
    // The uid is sent even when empty: removing the employer uses the same operation as setting
    // it.
    const ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("impostaDatore")},
                              {QStringLiteral("azienda"), azienda},
                              {QStringLiteral("uid"), uid}};
    const QString tipo = QStringLiteral("imposta_datore_lavoro");
    const std::optional<QString> esito = co_await gestisciListe(tipo, dettagli, argomenti);
    co_return esito;
}

QCoro::Task<core::Result<EsitoProfiloCF>> chiediProfilo(QString azienda) {
    const QString funzione = QStringLiteral("proponiProfiloAzienda");
    const QString tipo = QStringLiteral("profilo_azienda");
    const QVariantMap dettagli{{QStringLiteral("azienda"), azienda}};
    const ResultMap argomenti{{QStringLiteral("azienda"), azienda}};
    const ResultMap r = co_await chiamataRegistrata(funzione, tipo, dettagli, argomenti, 540);
    // The error carries both the raw code, for the program, and the readable text, for the user.
    if (!r.isSuccess())
        co_return core::Error{testoDi(r.value(QStringLiteral("errorCode"))),
                              motivoGestisciListe(r)};
    // A successful reply without a readable "data" map is still a success: the outcome then has
    // empty texts and zero numbers.
    const std::optional<ResultMap> dati = asResultMap(r.value(QStringLiteral("data")));
    const ResultMap d = dati.value_or(ResultMap());
    EsitoProfiloCF esito;
    esito.stato = testoDi(d.value(QStringLiteral("stato")));
    esito.voci = d.value(QStringLiteral("voci")).toInt();
    esito.motivo = testoDi(d.value(QStringLiteral("motivo")));
    esito.costoUsd = d.value(QStringLiteral("costoUsd")).toDouble();
    co_return esito;
}

QCoro::Task<std::optional<QString>> decidiVoceProfilo(QString azienda, QString voceId, bool applica,
                                                      std::optional<int> numero) {
    // The same word is the server's action and the start of the journal type: applying gives
    // "applica" and "applica_voce_profilo", discarding gives "scarta" and "scarta_voce_profilo".
    const QString azione = applica ? QStringLiteral("applica") : QStringLiteral("scarta");
    QVariantMap dettagli{{QStringLiteral("azienda"), azienda}, {QStringLiteral("voceId"), voceId}};
    // The journal notes a given number even for a discarded item, unlike the arguments sent below.
    if (numero)
        dettagli.insert(QStringLiteral("numero"), *numero);
    ResultMap argomenti{{QStringLiteral("operazione"), QStringLiteral("decidiVoceProfilo")},
                        {QStringLiteral("azienda"), azienda},
                        {QStringLiteral("voceId"), voceId},
                        {QStringLiteral("azione"), azione}};
    if (applica && numero)
        argomenti.insert(QStringLiteral("numero"), *numero);
    const QString tipo = azione + QStringLiteral("_voce_profilo");
    const std::optional<QString> esito = co_await gestisciListe(tipo, dettagli, argomenti);
    co_return esito;
}

} // namespace orv
