/*
 * Fetches the link of a document through a server function and words a failed opening for the
 * user. Each failure detected here leaves `apriDocumentoRemoto` as an `EccezioneApertura` with a
 * code and a text, which `messaggioApertura` then shows unchanged.
 */
#include "rspp/apertura_documenti.h"

#include "custom_code/actions/action_services.h"
#include "platform/functions/functions_client.h"

#include <QJsonObject>

#include <chrono>

namespace orv {

QCoro::Task<LinkDocumento> apriDocumentoRemoto(QString azione, std::optional<QString> documentoId,
                                               std::optional<QString> propostaId) {
    QJsonObject args;
    if (documentoId)
        args.insert(QStringLiteral("documentoId"), *documentoId);
    if (propostaId)
        args.insert(QStringLiteral("propostaId"), *propostaId);
    args.insert(QStringLiteral("azione"), azione);
    const std::shared_ptr<functions::FunctionsClient> client = functionsClient();
    if (!client)
        throw EccezioneApertura(QStringLiteral("unavailable"),
                                QString::fromLatin1(functions::kNotConfiguredMessage));
    const QString nome = QStringLiteral("apriDocumento");
    const functions::CallResult r = co_await client->call(nome, args, std::chrono::seconds(30));
    if (!r.ok()) {
        const functions::CallError &e = r.error();
        // The server's own message wins. Without one the code is shown, so "not-found" gives
        // "Impossibile aprire il file (not-found)".
        throw EccezioneApertura(e.code, !e.message.isEmpty()
                                            ? e.message
                                            : QStringLiteral("Impossibile aprire il file (") +
                                                  e.code + QStringLiteral(")"));
    }
    // A missing "url", or one that is not a string, becomes empty text here and is reported as a
    // reply without a link.
    const QString url = r.value().toObject().value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        throw EccezioneApertura(QStringLiteral("internal"),
                                QStringLiteral("Il server non ha dato il link"));
    co_return LinkDocumento{url};
}

QString messaggioApertura(std::exception_ptr errore) {
    // Rethrowing is the way to reach the type behind an `exception_ptr`. A null pointer throws
    // nothing and, like an exception of an unknown type, ends at the generic text below.
    try {
        if (errore)
            std::rethrow_exception(errore);
    } catch (const EccezioneApertura &e) {
        return e.testo();
    } catch (const std::exception &e) {
        return QStringLiteral("Impossibile aprire il file: ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Impossibile aprire il file: errore sconosciuto");
}

} // namespace orv
