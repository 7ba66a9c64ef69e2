/*
 * Sends an invited user's e-mail, code and password to a cloud function and turns the result map
 * into the text to show, or into nothing on success.
 */
#include "utente_profilo/iscrizione_server.h"

#include "custom_code/actions/call_cloud_function.h"

namespace orv {

QCoro::Task<std::optional<QString>> completaIscrizione(QString email, QString codice,
                                                       QString password) {
    const ResultMap argomenti{{QStringLiteral("email"), email},
                              {QStringLiteral("codice"), codice},
                              {QStringLiteral("password"), password}};
    const QString funzione = QStringLiteral("completaIscrizione");
    const ResultMap esito = co_await callCloudFunction(funzione, argomenti, 60, 0);
    if (esito.isSuccess())
        co_return std::nullopt;
    // A failure must not come back as an empty string: the sign-up form hides its error line when
    // the text is empty.
    const QString errore = esito.value(QStringLiteral("error")).toString();
    co_return errore.isEmpty() ? QStringLiteral("Iscrizione non riuscita, riprova") : errore;
}

} // namespace orv
