/*
 * Sends one chat message to the server function and reduces the outcome to a reply or a text for
 * the user. The public function wraps invia, which does the work, and turns exceptions other than
 * a cancellation into the generic failure. invia checks in order the message, the signed-in user,
 * the stored user record, the permission and the consent, and a failed check ends the send before
 * the server function is called. The reply is then checked for shape before it is handed back.
 */
#include "custom_code/actions/invia_messaggio_sibe.h"

#include "auth/base_auth_user_provider.h"
#include "backend/schema/users_record.h"
#include "components/accesso_menu/accesso_menu.h"
#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/functions/functions_client.h"

#include <QDebug>
#include <QJsonObject>
#include <QUuid>

#include <exception>

namespace orv {

namespace {

// Shared by the default constructor and errore(), so an outcome with no text of its own reads the
// same either way.
const QString kNonContattato =
    QStringLiteral("Non sono riuscito a contattare Sibe. Riprova fra poco.");

QCoro::Task<EsitoSibe> invia(QString messaggio, QString sessionId,
                             std::optional<ContestoSibe> contesto) {
    // Trimming serves only this test; the message is sent as it was typed.
    if (messaggio.trimmed().isEmpty())
        co_return EsitoSibe::errore(QStringLiteral("Scrivi un messaggio prima di inviare."));
    const QString uid = currentUserUid();
    if (uid.isEmpty())
        co_return EsitoSibe::errore(QStringLiteral("Sessione scaduta: rientra nell'app."));

    const db::DocumentReference proprio(QStringLiteral("users/") + uid);
    const core::Result<UsersRecord> letto = co_await UsersRecord::getDocumentOnce(proprio);
    std::optional<UsersRecord> record;
    // A missing record is not a read failure: it leaves `record` empty and ends in the "non è
    // attiva" answer below, while other errors are logged and give the generic text.
    if (letto.ok()) {
        record = letto.value();
    } else if (letto.errorCode() != QLatin1String("not-found")) {
        qWarning().noquote() << QStringLiteral("inviaMessaggioSibe: lettura di %1 fallita: %2")
                                    .arg(proprio.path(), letto.error().message);
        co_return EsitoSibe::errore(QString());
    }
    // The server would answer anyway: the record read here decides.
    if (!record || (!record->puoUsareSibe() && !isAmministratore(record->livelloGestione())))
        co_return EsitoSibe::errore(QStringLiteral("Sibe non è attiva per il tuo account."));
    if (!record->consensoSibe())
        co_return EsitoSibe::errore(QStringLiteral("Prima accetta l'informativa di Sibe."));

    const auto timeout = contesto ? kTimeoutSibeConContesto : kTimeoutSibe;
    // The company comes from the record just read, not from the caller.
    QJsonObject args{{QStringLiteral("idAzienda"), record->azienda()},
                     {QStringLiteral("idUtente"), uid},
                     {QStringLiteral("sessionId"), sessionId},
                     {QStringLiteral("messaggio"), messaggio}};
    if (contesto) {
        QJsonObject mappa;
        const QMap<QString, QString> voci = contesto->aMappa();
        for (auto it = voci.cbegin(); it != voci.cend(); ++it)
            mappa.insert(it.key(), it.value());
        args.insert(QStringLiteral("contesto"), mappa);
    }

    // The local shared pointer keeps the client alive while the call is suspended.
    const std::shared_ptr<functions::FunctionsClient> client = functionsClient();
    if (!client)
        co_return EsitoSibe::errore(QString());
    const QString nome = QStringLiteral("chatSibe");
    const std::chrono::milliseconds limite = timeout;
    const functions::CallResult esito = co_await client->call(nome, args, limite);
    if (!esito.ok())
        co_return EsitoSibe::errore(esito.error().message);
    if (!esito.value().isObject())
        co_return EsitoSibe::errore(QString());
    // An absent, null or empty reply means Sibe gave no answer and has its own text; a number, an
    // object or another type is a malformed reply and gets the generic one.
    const QJsonValue risposta = esito.value().toObject().value(QStringLiteral("risposta"));
    if (risposta.isUndefined() || risposta.isNull())
        co_return EsitoSibe::errore(QStringLiteral("Sibe non ha risposto. Riprova."));
    if (!risposta.isString())
        co_return EsitoSibe::errore(QString());
    if (risposta.toString().isEmpty())
        co_return EsitoSibe::errore(QStringLiteral("Sibe non ha risposto. Riprova."));
    co_return EsitoSibe::risposta(risposta.toString());
}

} // namespace

QMap<QString, QString> ContestoSibe::aMappa() const {
    return {{QStringLiteral("tipo"), tipo}, {QStringLiteral("id"), id}};
}

EsitoSibe::EsitoSibe()
    : m_errore(true), m_testo(kNonContattato) {}

EsitoSibe EsitoSibe::risposta(QString testo) {
    return EsitoSibe(false, std::move(testo));
}

EsitoSibe EsitoSibe::errore(QString testo) {
    if (testo.trimmed().isEmpty())
        testo = kNonContattato;
    return EsitoSibe(true, std::move(testo));
}

// At clock value 1700000000000 the id starts with "session-1700000000000-" and ends in the 36
// lowercase characters of the UUID.
QString sibeGeneraSessionId() {
    const qint64 ms = core::clock().now().toMSecsSinceEpoch();
    return QStringLiteral("session-") + QString::number(ms) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QCoro::Task<EsitoSibe> inviaMessaggioSibe(QString messaggio, QString sessionId,
                                          std::optional<ContestoSibe> contesto) {
    try {
        QCoro::Task<EsitoSibe> lavoro =
            invia(std::move(messaggio), std::move(sessionId), std::move(contesto));
        EsitoSibe esito = co_await std::move(lavoro);
        co_return esito;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("inviaMessaggioSibe: ") +
                                    QString::fromUtf8(e.what());
    } catch (const core::Cancelled &) {
        // A cancellation has to leave here as an exception; the catch-all below would otherwise
        // turn it into an error text.
        throw;
    } catch (...) {
        qWarning("inviaMessaggioSibe: errore sconosciuto");
    }
    co_return EsitoSibe::errore(QString());
}

} // namespace orv
