/*
 * Wraps the HR server functions in typed coroutines. Apart from the Excel export, each wrapper
 * first checks its required texts and returns a refusal without contacting the server when one is
 * empty. It then builds the argument map, awaits callAction with a timeout in seconds and a retry
 * count, and copies the expected reply fields into a flat result. Callers therefore read success
 * first and the fields after it. The last function takes such a result and opens its export link.
 */
#include "custom_code/actions/azioni_hr.h"

#include "custom_code/actions/action_services.h"
#include "custom_code/actions/action_template.h"
#include "platform/desktop/link_opener.h"
#include "tessel_flow/utils/date_format.h"

#include <QDebug>
#include <QUrl>

namespace orv {

using actions::callAction;
using actions::failureOf;
using actions::isEmpty;
using actions::isoText;
using actions::putIfNotEmpty;
using actions::refusal;
using actions::replyOf;
using actions::reshapeCopied;

namespace {

// Pads with a leading zero to a minimum width of two: 7 gives "07" and 12 stays "12".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Recalculates a period on the server, with the apply flag sent as given. This is the only call
// here that passes a journal kind, so it runs inside a journal entry. A refusal returns before
// that and leaves no entry.
QCoro::Task<ResultMap> chiamaRicalcolaComputoPeriodo(QString azienda, QString startDate,
                                                     QString endDate, OptText idUtente, bool apply,
                                                     OptText conferma) {
    if (azienda.isEmpty() || startDate.isEmpty() || endDate.isEmpty())
        co_return refusal(
            QStringLiteral("Parametri obbligatori mancanti: azienda, startDate, endDate"));
    ResultMap args{{QStringLiteral("azienda"), azienda},
                   {QStringLiteral("startDate"), startDate},
                   {QStringLiteral("endDate"), endDate},
                   {QStringLiteral("apply"), apply}};
    // An absent or empty user is left out of the map instead of being sent as an empty text; the
    // same goes for the confirmation.
    putIfNotEmpty(args, QStringLiteral("idUtente"), idUtente);
    putIfNotEmpty(args, QStringLiteral("conferma"), conferma);
    const ResultMap result = co_await callAction(QStringLiteral("ricalcolaComputoPeriodo"), args,
                                                 540, 0, QStringLiteral("ricalcolo_periodo"));
    // Unlike the other actions, this one does not pick keys: the reply map itself is changed and
    // returned, so a field the server adds reaches the caller without a change here.
    std::optional<ResultMap> reply = replyOf(result);
    if (!reply)
        co_return failureOf(result);
    // The whole reply goes on; `success` keeps its place, or comes last when missing.
    const QVariant ownSuccess = reply->value(QStringLiteral("success"));
    reply->insert(QStringLiteral("success"), isNullValue(ownSuccess) ? QVariant(true) : ownSuccess);
    co_return *reply;
}

// The emptiness check must come before the argument map, because the map dereferences the optional
// company.
QCoro::Task<ResultMap> chiamaCreaGiorniMancanti(OptText azienda, QString startDate, QString endDate,
                                                OptText idUtente) {
    if (isEmpty(azienda) || startDate.isEmpty() || endDate.isEmpty())
        co_return refusal(
            QStringLiteral("Parametri obbligatori mancanti: azienda, startDate, endDate"));
    ResultMap args{{QStringLiteral("azienda"), *azienda},
                   {QStringLiteral("startDate"), startDate},
                   {QStringLiteral("endDate"), endDate}};
    putIfNotEmpty(args, QStringLiteral("idUtente"), idUtente);
    const ResultMap result =
        co_await callAction(QStringLiteral("creaGiorniMancanti"), args, 300, 0);
    co_return reshapeCopied(result, {QStringLiteral("creati"), QStringLiteral("saltati"),
                                     QStringLiteral("errori"), QStringLiteral("utentiProcessati"),
                                     QStringLiteral("giorniRange")});
}

// Refuses nothing locally: the two dates go to the server as received, even when empty, while the
// empty filters and an empty mode are left out. The url field of the result is the one
// scaricaFileExport looks for.
QCoro::Task<ResultMap> chiamaExportToExcel(QString dataInizio, QString dataFine, OptText idUtente,
                                           OptText azienda, QString mode) {
    ResultMap args{{QStringLiteral("dataInizio"), dataInizio},
                   {QStringLiteral("dataFine"), dataFine}};
    putIfNotEmpty(args, QStringLiteral("idUtente"), idUtente);
    putIfNotEmpty(args, QStringLiteral("azienda"), azienda);
    putIfNotEmpty(args, QStringLiteral("mode"), mode);
    const ResultMap result = co_await callAction(QStringLiteral("exportToExcel"), args, 540, 0);
    co_return reshapeCopied(result,
                            {QStringLiteral("url"), QStringLiteral("recordCount"),
                             QStringLiteral("totaleDays"), QStringLiteral("dipendentiCount")});
}

// The outcome of the e-mail is separate from that of the call: success can be true while emailSent
// is false, since the fields are copied without being reconciled. A caller that reports the
// delivery must read emailSent and emailError too.
QCoro::Task<ResultMap> chiamaEsportaPastiEmail(QString dataInizio, QString dataFine,
                                               OptText azienda) {
    if (dataInizio.isEmpty() || dataFine.isEmpty() || isEmpty(azienda))
        co_return refusal(
            QStringLiteral("Parametri obbligatori mancanti: dataInizio, dataFine, azienda"));
    const ResultMap args{{QStringLiteral("dataInizio"), dataInizio},
                         {QStringLiteral("dataFine"), dataFine},
                         {QStringLiteral("azienda"), *azienda}};
    const ResultMap result = co_await callAction(QStringLiteral("exportPastiEmail"), args, 540, 0);
    co_return reshapeCopied(result,
                            {QStringLiteral("url"), QStringLiteral("recipientEmail"),
                             QStringLiteral("emailSent"), QStringLiteral("emailError"),
                             QStringLiteral("recordCount"), QStringLiteral("dipendentiCount")});
}

// Enters a request directly, with the user sent as a number and the dates as texts already
// formatted by the caller. The result carries esito and motivo beside success, and they are not
// folded into it.
QCoro::Task<ResultMap> chiamaInserimentoDirettoHR(QString tipo, qint64 idUtente, QString azienda,
                                                  QString dataInizio, QString dataFine, bool oraria,
                                                  OptText tipoAssenza, QString note,
                                                  OptText numeroProtocollo) {
    if (tipo.isEmpty() || azienda.isEmpty() || dataInizio.isEmpty() || dataFine.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: tipo, idUtente, azienda, "
                                         "dataInizio, dataFine"));
    ResultMap args{
        {QStringLiteral("tipo"), tipo},         {QStringLiteral("idUtente"), idUtente},
        {QStringLiteral("azienda"), azienda},   {QStringLiteral("dataInizio"), dataInizio},
        {QStringLiteral("dataFine"), dataFine}, {QStringLiteral("oraria"), oraria}};
    putIfNotEmpty(args, QStringLiteral("tipoAssenza"), tipoAssenza);
    putIfNotEmpty(args, QStringLiteral("note"), note);
    // The trim comes before the emptiness test, so " 12 " is sent as "12" and a number made only
    // of blanks is left out.
    if (numeroProtocollo)
        putIfNotEmpty(args, QStringLiteral("numeroProtocollo"), numeroProtocollo->trimmed());
    const ResultMap result =
        co_await callAction(QStringLiteral("inserimentoDirettoHR"), args, 300, 0);
    co_return reshapeCopied(result, {QStringLiteral("esito"), QStringLiteral("motivo"),
                                     QStringLiteral("richiestaDocumentId"),
                                     QStringLiteral("codiceRichiesta")});
}

// Adds a clock-in record for the moment given. The result holds only success, or the error fields
// on failure, so both a refusal and a failed call are also written to the log here.
QCoro::Task<ResultMap> chiamaRegistraModificaHR(qint64 idUtente, QString azienda,
                                                QDateTime giornoOrario) {
    if (azienda.isEmpty()) {
        const ResultMap refused = refusal(
            QStringLiteral("Parametri obbligatori mancanti: idUtente, azienda, giornoOrario"));
        qWarning().noquote() << QStringLiteral("registraModificaHR fallita: ") +
                                    refused.value(QStringLiteral("error")).toString();
        co_return refused;
    }
    // The day and the time must come from the same wall-clock conversion, or they could disagree
    // around midnight. For 07:05 on 5 March 2026 the map gets giorno "2026-03-05T07:05:00.000" and
    // orario "07:05"; seconds are dropped from orario only.
    const QDateTime wall = localValues(giornoOrario);
    const ResultMap args{
        {QStringLiteral("azione"), QStringLiteral("aggiunta_timbratura")},
        {QStringLiteral("idUtente"), idUtente},
        {QStringLiteral("azienda"), azienda},
        {QStringLiteral("giorno"), isoText(giornoOrario)},
        {QStringLiteral("orario"),
         twoDigits(wall.time().hour()) + QLatin1Char(':') + twoDigits(wall.time().minute())}};
    const ResultMap result = co_await callAction(QStringLiteral("registraModificaHR"), args, 60, 2);
    // The reply is unwrapped here just to detect a failure for the log; reshapeCopied below builds
    // what the caller gets. Both texts go through a single arg() call, so a "%2" inside the error
    // message is not taken for a placeholder.
    if (!replyOf(result)) {
        qWarning().noquote() << QStringLiteral("registraModificaHR fallita: %1 (%2)")
                                    .arg(valueText(result.value(QStringLiteral("error"))),
                                         valueText(result.value(QStringLiteral("errorCode"))));
    }
    co_return reshapeCopied(result, {});
}

// The document code alone is not enough: the time, company and user are required as well. The time
// is passed on exactly as received, with no parsing or conversion.
QCoro::Task<ResultMap> chiamaEliminaTimbratura(QString codiceDocTimbratura,
                                               QString orarioTimbratura, QString azienda,
                                               QString idUtente) {
    if (codiceDocTimbratura.isEmpty() || orarioTimbratura.isEmpty() || azienda.isEmpty() ||
        idUtente.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: codiceDocTimbratura, "
                                         "orarioTimbratura, azienda, idUtente"));
    const ResultMap args{{QStringLiteral("codiceDocTimbratura"), codiceDocTimbratura},
                         {QStringLiteral("orarioTimbratura"), orarioTimbratura},
                         {QStringLiteral("azienda"), azienda},
                         {QStringLiteral("idUtente"), idUtente}};
    const ResultMap result = co_await callAction(QStringLiteral("eliminaTimbratura"), args, 60, 0);
    co_return reshapeCopied(result, {QStringLiteral("eliminazioni"), QStringLiteral("errori")});
}

// After a success, wasOrphan is null when the reply lacks it, so a caller must not take null for a
// definite false.
QCoro::Task<ResultMap> chiamaEliminaFerieHR(QString richiestaDocumentId) {
    if (richiestaDocumentId.isEmpty())
        co_return refusal(QStringLiteral("richiestaDocumentId è obbligatorio"));
    const ResultMap args{{QStringLiteral("richiestaDocumentId"), richiestaDocumentId}};
    const ResultMap result = co_await callAction(QStringLiteral("eliminaFerieHR"), args, 300, 0);
    co_return reshapeCopied(result, {QStringLiteral("wasOrphan"), QStringLiteral("dataInizio"),
                                     QStringLiteral("dataFine")});
}

QCoro::Task<ResultMap> chiamaEliminaAssenzaHR(QString richiestaDocumentId) {
    if (richiestaDocumentId.isEmpty())
        co_return refusal(QStringLiteral("richiestaDocumentId è obbligatorio"));
    const ResultMap args{{QStringLiteral("richiestaDocumentId"), richiestaDocumentId}};
    const ResultMap result = co_await callAction(QStringLiteral("eliminaAssenzaHR"), args, 300, 0);
    co_return reshapeCopied(result, {QStringLiteral("tipoAssenza"), QStringLiteral("dataInizio"),
                                     QStringLiteral("dataFine")});
}

// Only the document id is checked. The type goes as given and an invalid date goes as an empty
// text, which leaves the decision to the server. The type and dates in the result are those of the
// reply, not an echo of the arguments.
QCoro::Task<ResultMap> chiamaModificaAssenzaHR(OptText richiestaDocumentId, QString tipoAssenza,
                                               QDateTime dataInizio, QDateTime dataFine) {
    if (isEmpty(richiestaDocumentId))
        co_return refusal(QStringLiteral("richiestaDocumentId è obbligatorio"));
    const ResultMap args{{QStringLiteral("richiestaDocumentId"), *richiestaDocumentId},
                         {QStringLiteral("tipoAssenza"), tipoAssenza},
                         {QStringLiteral("dataInizio"), isoText(dataInizio)},
                         {QStringLiteral("dataFine"), isoText(dataFine)}};
    const ResultMap result = co_await callAction(QStringLiteral("modificaAssenzaHR"), args, 300, 0);
    co_return reshapeCopied(result, {QStringLiteral("esito"), QStringLiteral("motivo"),
                                     QStringLiteral("wasOrphan"), QStringLiteral("tipoAssenza"),
                                     QStringLiteral("oraria"), QStringLiteral("statoRichiesta"),
                                     QStringLiteral("dataInizio"), QStringLiteral("dataFine")});
}

// The number is trimmed before the check, so one made only of blanks is refused here, whereas
// chiamaInserimentoDirettoHR just leaves it out. The trimmed form is what the server receives.
QCoro::Task<ResultMap> chiamaAggiornaProtocolloAssenza(QString richiestaDocumentId,
                                                       QString numeroProtocollo) {
    const QString protocollo = numeroProtocollo.trimmed();
    if (richiestaDocumentId.isEmpty() || protocollo.isEmpty())
        co_return refusal(QStringLiteral(
            "Parametri obbligatori mancanti: richiestaDocumentId, numeroProtocollo"));
    const ResultMap args{{QStringLiteral("richiestaDocumentId"), richiestaDocumentId},
                         {QStringLiteral("numeroProtocollo"), protocollo}};
    const ResultMap result =
        co_await callAction(QStringLiteral("aggiornaProtocolloAssenza"), args, 60, 0);
    co_return reshapeCopied(result, {QStringLiteral("numeroProtocollo")});
}

// Links a file by its address and does not upload it, so the upload must be finished first. The
// checks run in order: when both values are missing, the error names assenzaId. An empty file name
// is not refused.
QCoro::Task<ResultMap> chiamaAllegaDocumentoAssenza(OptText assenzaId, QString fileUrl,
                                                    QString fileName) {
    if (isEmpty(assenzaId))
        co_return refusal(QStringLiteral("assenzaId è obbligatorio"));
    if (fileUrl.isEmpty())
        co_return refusal(QStringLiteral("fileUrl è obbligatorio"));
    const ResultMap args{{QStringLiteral("assenzaId"), *assenzaId},
                         {QStringLiteral("fileUrl"), fileUrl},
                         {QStringLiteral("fileName"), fileName},
                         {QStringLiteral("titolo"), QString()}};
    const ResultMap result =
        co_await callAction(QStringLiteral("allegaDocumentoAssenza"), args, 60, 0);
    co_return reshapeCopied(result, {QStringLiteral("documentoId"), QStringLiteral("userId")});
}

// Takes the document's own id, the kind of value chiamaAllegaDocumentoAssenza returns as
// documentoId, and not the id of the absence.
QCoro::Task<ResultMap> chiamaRimuoviDocumentoAssenza(QString documentoId) {
    if (documentoId.isEmpty())
        co_return refusal(QStringLiteral("documentoId è obbligatorio"));
    const ResultMap args{{QStringLiteral("documentoId"), documentoId}};
    const ResultMap result =
        co_await callAction(QStringLiteral("rimuoviDocumentoAssenza"), args, 60, 0);
    co_return reshapeCopied(result,
                            {QStringLiteral("assenzaId"), QStringLiteral("numeroDocumenti")});
}

QCoro::Task<ResultMap> chiamaCollegaAccountUtente(QString azione, QString email,
                                                  OptText emailAltro) {
    if (azione.isEmpty() || email.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: azione, email"));
    ResultMap args{{QStringLiteral("azione"), azione}, {QStringLiteral("email"), email}};
    putIfNotEmpty(args, QStringLiteral("emailAltro"), emailAltro);
    const ResultMap result =
        co_await callAction(QStringLiteral("collegaAccountUtente"), args, 60, 0);
    // After a success the key invariato is present, perhaps null, and null becomes false so that
    // callers can read it as a plain boolean. A failure map has no such key; the contains() test
    // keeps it from gaining one.
    ResultMap out = reshapeCopied(result, {QStringLiteral("invariato"), QStringLiteral("gruppo")});
    if (out.contains(QStringLiteral("invariato")) &&
        isNullValue(out.value(QStringLiteral("invariato"))))
        out.insert(QStringLiteral("invariato"), false);
    co_return out;
}

// All three texts are required, and the check guards the two optionals dereferenced below. They
// are tested untrimmed, so a subject made only of blanks passes.
QCoro::Task<ResultMap> chiamaSendTransactionalEmail(OptText email, QString soggetto,
                                                    OptText messaggio) {
    if (isEmpty(email) || soggetto.isEmpty() || isEmpty(messaggio))
        co_return refusal(
            QStringLiteral("Parametri obbligatori mancanti: email, soggetto, messaggio"));
    const ResultMap args{{QStringLiteral("email"), *email},
                         {QStringLiteral("soggetto"), soggetto},
                         {QStringLiteral("messaggio"), *messaggio}};
    const ResultMap result =
        co_await callAction(QStringLiteral("sendTransactionalEmail"), args, 60, 0);
    co_return reshapeCopied(result, {QStringLiteral("message")});
}

// Accepts any variant and answers false, without an error text, for whatever cannot be opened: not
// a map, no success, no usable address, no opener. True means the opener reported success, not
// that a file was saved.
QCoro::Task<bool> scaricaFileExport(QVariant risultato) {
    const std::optional<ResultMap> map = asResultMap(risultato);
    if (!map || !map->isSuccess() || isNullValue(map->value(QStringLiteral("url"))))
        co_return false;
    const QString text = valueText(map->value(QStringLiteral("url"))).trimmed();
    // A missing address can also arrive as the word "null", in any letter case, which the null
    // test above does not catch.
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        co_return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        co_return false;
    // The local shared pointer keeps the opener alive while the coroutine is suspended, even if
    // another one is set in the meantime.
    const std::shared_ptr<desktop::LinkOpener> opener = linkOpener();
    if (!opener)
        co_return false;
    const core::Status opened = co_await opener->openLink(url);
    co_return opened.ok();
}

} // namespace orv
