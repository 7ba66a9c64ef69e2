/*
 * Wraps one cloud function call and turns its result map into a status.
 */
#include "componenti_a/componenti/hr/fogli_credenziali/credenziali_server.h"

#include "custom_code/actions/call_cloud_function.h"
#include "custom_code/actions/mostra_esito_cf.h"

namespace orv {

// Both strings are taken by value, so they stay valid in the coroutine while the call is pending.
QCoro::Task<core::Status> assegnaMansione(QString uid, QString mansione) {
    const ResultMap argomenti{{QStringLiteral("targetUid"), uid},
                              {QStringLiteral("mansione"), mansione}};
    const QString funzione = QStringLiteral("assegnaMansione");
    const ResultMap esito = co_await callCloudFunction(funzione, argomenti, 60, 0);
    co_return statoEsitoCF(esito);
}

} // namespace orv
