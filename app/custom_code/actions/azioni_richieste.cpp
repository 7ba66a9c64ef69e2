/*
 * Turns employee requests and approval decisions into calls to named server functions. Leave and
 * permit requests share one coroutine and the approvals share another, while the remaining calls
 * spell out their own checks and arguments. In each path the arguments are checked first, then a
 * map is built, passed to callAction, and the reply is cut down to a fixed list of keys by
 * reshapeCopied. An early refusal leaves the coroutine before callAction is reached. Nothing is
 * kept between calls, so they can run in any order.
 */
#include "custom_code/actions/azioni_richieste.h"

#include "custom_code/actions/action_template.h"

namespace orv {

using actions::callAction;
using actions::isEmpty;
using actions::putIfNotEmpty;
using actions::refusal;
using actions::reshapeCopied;

namespace {

const QString kMessage = QStringLiteral("message");

// Builds the reply keys for an approval. The key that carried the document id in the request is
// also looked up in the reply, so "ferieDocumentId" with the flag set gives message,
// ferieDocumentId, idUtente, nomeUtente, azione, nuovoStato, erroriBackground. Without the flag
// nomeUtente drops out and six keys remain.
QStringList approvalKeys(const QString &documentKey, bool withNomeUtente) {
    QStringList keys{kMessage, documentKey, QStringLiteral("idUtente")};
    if (withNomeUtente)
        keys.append(QStringLiteral("nomeUtente"));
    keys << QStringLiteral("azione") << QStringLiteral("nuovoStato")
         << QStringLiteral("erroriBackground");
    return keys;
}

// Shared body of the approval calls. The parameters are taken by value because the coroutine frame
// must own them: documentKey and withNomeUtente are read again after the co_await, when the
// caller's own variables may be gone.
QCoro::Task<ResultMap> approvazione(QString function, QString documentKey, QString documentId,
                                    QString azione, QString approvatoreEmail, OptText ruolo,
                                    bool withNomeUtente) {
    // Only a zero-length string counts as missing, and the content of azione is not compared with
    // a list here. The text names the key in use, for example "Parametri obbligatori mancanti:
    // ferieDocumentId, azione, approvatoreEmail".
    if (documentId.isEmpty() || azione.isEmpty() || approvatoreEmail.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: %1, azione, "
                                         "approvatoreEmail")
                              .arg(documentKey));
    ResultMap args{{documentKey, documentId},
                   {QStringLiteral("azione"), azione},
                   {QStringLiteral("approvatoreEmail"), approvatoreEmail}};
    // ruolo is the one argument that may be absent, so it stays out of both the check above and
    // the initializer. Of the callers below, only the trasferta approval can supply it.
    putIfNotEmpty(args, QStringLiteral("ruolo"), ruolo);
    // function can be moved away since nothing reads it later; documentKey cannot, because the
    // next line needs it.
    const ResultMap result = co_await callAction(std::move(function), args, 540, 0);
    co_return reshapeCopied(result, approvalKeys(documentKey, withNomeUtente));
}

// The names by which the leave and the permit requests differ; the checks,
// the argument order and the call are the same for both.
struct NomiPeriodo {
    // Members are filled by position with five strings, so two swapped initializers would still
    // compile and send values under the wrong names. Keep this order in step with both callers.
    QString function;
    // Passed as the trailing argument of callAction, which other calls in this file leave out.
    QString tag;
    // Used twice: as the argument key and inside the refusal text, so the error names the same
    // field that would have been sent.
    QString inizioKey;
    QString fineKey;
    // Key for the free text, "note" for leave and "motivo" for permits.
    QString testoKey;
};

// Shared body of the leave and permit requests. nomi is held by value in the coroutine frame, so
// its strings stay valid while the call is suspended.
QCoro::Task<ResultMap> richiestaPeriodo(NomiPeriodo nomi, QString idUtente, QString email,
                                        QString nomeUtente, QString azienda, OptText inizio,
                                        OptText fine, QString testo, QString referenteEmail) {
    // This check must stay ahead of the map below, which dereferences inizio and fine and relies
    // on absent optionals having been refused here. nomeUtente and testo are not required.
    if (idUtente.isEmpty() || email.isEmpty() || azienda.isEmpty() || isEmpty(inizio) ||
        isEmpty(fine) || referenteEmail.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: idUtente, email, "
                                         "azienda, %1, %2, referenteEmail")
                              .arg(nomi.inizioKey, nomi.fineKey));
    ResultMap args{{QStringLiteral("idUtente"), idUtente},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("azienda"), azienda},
                   {nomi.inizioKey, *inizio},
                   {nomi.fineKey, *fine},
                   {QStringLiteral("referenteEmail"), referenteEmail}};
    // Optional texts go through putIfNotEmpty instead of the initializer, which holds only values
    // already known to be non-empty.
    putIfNotEmpty(args, QStringLiteral("nomeUtente"), nomeUtente);
    putIfNotEmpty(args, nomi.testoKey, testo);
    const ResultMap result = co_await callAction(nomi.function, args, 540, 0, nomi.tag);
    co_return reshapeCopied(result, {kMessage});
}

} // namespace

// Measures the trimmed text, so "  ok " counts as 2 and passes, while a string of blanks counts as
// 0 and fails. The size is in UTF-16 code units: a character outside the basic plane, such as many
// emoji, uses two of the 500.
bool motivoRivalutazioneValido(const QString &motivo) {
    const qsizetype length = motivo.trimmed().size();
    return length >= 1 && length <= 500;
}

QCoro::Task<ResultMap> chiamaProcessaRichiestaFerie(QString idUtente, QString email,
                                                    QString nomeUtente, QString azienda,
                                                    OptText inizioFerie, OptText fineFerie,
                                                    QString note, QString referenteEmail) {
    // Not a coroutine itself: it returns the task of richiestaPeriodo directly. Moving the strings
    // is fine because the callee takes them by value and nothing here reads them afterwards.
    return richiestaPeriodo(
        {QStringLiteral("processaRichiestaFerie"), QStringLiteral("richiesta_ferie"),
         QStringLiteral("inizioFerie"), QStringLiteral("fineFerie"), QStringLiteral("note")},
        std::move(idUtente), std::move(email), std::move(nomeUtente), std::move(azienda),
        std::move(inizioFerie), std::move(fineFerie), std::move(note), std::move(referenteEmail));
}

QCoro::Task<ResultMap> chiamaProcessaRichiestaPermesso(QString idUtente, QString email,
                                                       QString nomeUtente, QString azienda,
                                                       OptText inizioPermesso, OptText finePermesso,
                                                       QString motivo, QString referenteEmail) {
    // Same path as leave, with the free text sent under "motivo" instead of "note".
    return richiestaPeriodo({QStringLiteral("processaRichiestaPermesso"),
                             QStringLiteral("richiesta_permesso"), QStringLiteral("inizioPermesso"),
                             QStringLiteral("finePermesso"), QStringLiteral("motivo")},
                            std::move(idUtente), std::move(email), std::move(nomeUtente),
                            std::move(azienda), std::move(inizioPermesso), std::move(finePermesso),
                            std::move(motivo), std::move(referenteEmail));
}

// Has its own body because it carries a single time instead of a start and an end, and sends nome
// and cognome as separate optional fields.
QCoro::Task<ResultMap> chiamaProcessaRichiestaTimbratura(QString idUtente, QString email,
                                                         QString nome, QString cognome,
                                                         QString azienda, OptText orarioTimbratura,
                                                         QString note, QString referenteEmail) {
    // Guards the dereference of orarioTimbratura in the map below.
    if (idUtente.isEmpty() || email.isEmpty() || azienda.isEmpty() || isEmpty(orarioTimbratura) ||
        referenteEmail.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: idUtente, email, "
                                         "azienda, orarioTimbratura, referenteEmail"));
    ResultMap args{{QStringLiteral("idUtente"), idUtente},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("azienda"), azienda},
                   {QStringLiteral("orarioTimbratura"), *orarioTimbratura},
                   {QStringLiteral("referenteEmail"), referenteEmail}};
    putIfNotEmpty(args, QStringLiteral("nome"), nome);
    putIfNotEmpty(args, QStringLiteral("cognome"), cognome);
    putIfNotEmpty(args, QStringLiteral("note"), note);
    const ResultMap result =
        co_await callAction(QStringLiteral("processaRichiestaTimbratura"), args, 540, 0,
                            QStringLiteral("richiesta_timbratura"));
    co_return reshapeCopied(result, {kMessage});
}

// Unlike the other request calls here, this one takes no approver address, and it copies more than
// the message from the reply, including the codes that identify the request.
QCoro::Task<ResultMap> chiamaProcessaRichiestaAssenza(QString idUtente, QString email,
                                                      QString nomeUtente, QString azienda,
                                                      OptText tipoAssenza, bool oraria,
                                                      QString dataInizio, QString dataFine,
                                                      QString note) {
    if (idUtente.isEmpty() || email.isEmpty() || azienda.isEmpty() || isEmpty(tipoAssenza) ||
        dataInizio.isEmpty() || dataFine.isEmpty())
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: idUtente, email, "
                                         "azienda, tipoAssenza, dataInizio, dataFine"));
    // oraria is sent even when false, so the server function receives an explicit value. The dates
    // are forwarded as the strings received; their format and order are not checked here.
    ResultMap args{
        {QStringLiteral("idUtente"), idUtente}, {QStringLiteral("email"), email},
        {QStringLiteral("azienda"), azienda},   {QStringLiteral("tipoAssenza"), *tipoAssenza},
        {QStringLiteral("oraria"), oraria},     {QStringLiteral("dataInizio"), dataInizio},
        {QStringLiteral("dataFine"), dataFine}};
    putIfNotEmpty(args, QStringLiteral("nomeUtente"), nomeUtente);
    putIfNotEmpty(args, QStringLiteral("note"), note);
    const ResultMap result = co_await callAction(QStringLiteral("processaRichiestaAssenza"), args,
                                                 60, 0, QStringLiteral("richiesta_assenza"));
    co_return reshapeCopied(result, {kMessage, QStringLiteral("esito"), QStringLiteral("motivo"),
                                     QStringLiteral("codiceRichiesta"),
                                     QStringLiteral("richiestaDocumentId")});
}

QCoro::Task<ResultMap>
chiamaProcessaRichiestaTrasferta(QString idUtente, QString email, QString nome, QString cognome,
                                 QString azienda, OptText inizioTrasferta, OptText fineTrasferta,
                                 std::optional<bool> trasfertaEstero, QString note,
                                 QString referenteEmail, QString quadroEmail, QString motivo,
                                 QString destinazione, QString cliente, QString numeroCommessa) {
    // The two addresses are left out of this check because either one is enough; they are tested
    // together next.
    if (idUtente.isEmpty() || email.isEmpty() || azienda.isEmpty() || isEmpty(inizioTrasferta) ||
        isEmpty(fineTrasferta))
        co_return refusal(QStringLiteral("Parametri obbligatori mancanti: idUtente, email, "
                                         "azienda, inizioTrasferta, fineTrasferta"));
    // Refuses only when both are empty. With quadroEmail alone the request goes on, and
    // putIfNotEmpty below deals with the empty referenteEmail.
    if (referenteEmail.isEmpty() && quadroEmail.isEmpty())
        co_return refusal(
            QStringLiteral("Almeno uno tra referenteEmail e quadroEmail è obbligatorio"));
    // An unset trasfertaEstero is sent as false, so the reply cannot depend on whether the caller
    // left it unset or chose false.
    ResultMap args{{QStringLiteral("idUtente"), idUtente},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("azienda"), azienda},
                   {QStringLiteral("inizioTrasferta"), *inizioTrasferta},
                   {QStringLiteral("fineTrasferta"), *fineTrasferta},
                   {QStringLiteral("trasfertaEstero"), trasfertaEstero.value_or(false)}};
    putIfNotEmpty(args, QStringLiteral("nome"), nome);
    putIfNotEmpty(args, QStringLiteral("cognome"), cognome);
    putIfNotEmpty(args, QStringLiteral("note"), note);
    putIfNotEmpty(args, QStringLiteral("referenteEmail"), referenteEmail);
    putIfNotEmpty(args, QStringLiteral("quadroEmail"), quadroEmail);
    putIfNotEmpty(args, QStringLiteral("motivo"), motivo);
    putIfNotEmpty(args, QStringLiteral("destinazione"), destinazione);
    putIfNotEmpty(args, QStringLiteral("cliente"), cliente);
    putIfNotEmpty(args, QStringLiteral("numeroCommessa"), numeroCommessa);
    const ResultMap result =
        co_await callAction(QStringLiteral("processaRichiestaTrasferta"), args, 540, 0);
    co_return reshapeCopied(result, {kMessage});
}

// Needs just the id; the reply's tipoRichiesta and richiestaDocumentId are copied so the caller
// can tell which request was concerned.
QCoro::Task<ResultMap> chiamaEliminaRichiestaPendente(QString tutteLeRichiesteDocId) {
    if (tutteLeRichiesteDocId.isEmpty())
        co_return refusal(QStringLiteral("tutteLeRichiesteDocId è obbligatorio"));
    const ResultMap args{{QStringLiteral("tutteLeRichiesteDocId"), tutteLeRichiesteDocId}};
    const ResultMap result =
        co_await callAction(QStringLiteral("eliminaRichiestaPendente"), args, 60, 0);
    co_return reshapeCopied(
        result, {kMessage, QStringLiteral("tipoRichiesta"), QStringLiteral("richiestaDocumentId")});
}

QCoro::Task<ResultMap> chiamaRichiediRivalutazione(QString tipoRichiesta, QString documentId,
                                                   QString motivo) {
    // Trimmed once up front so that the text being measured is also the text being sent. The
    // validator trims again, which changes nothing on this value.
    const QString trimmed = motivo.trimmed();
    // Matching is exact and case-sensitive: "ferie" passes, "Ferie" and "assenza" are refused. The
    // list is built on the first call and shared by later ones, and a new kind has to be added
    // here before it can be sent.
    static const QStringList kKinds{QStringLiteral("timbratura"), QStringLiteral("permesso"),
                                    QStringLiteral("ferie"), QStringLiteral("trasferta")};
    if (!kKinds.contains(tipoRichiesta) || documentId.isEmpty() ||
        !motivoRivalutazioneValido(trimmed))
        co_return refusal(QStringLiteral(
            "Parametri obbligatori mancanti o non validi: tipoRichiesta, documentId, motivo "
            "(non vuoto, max 500 caratteri)"));
    const ResultMap args{{QStringLiteral("tipoRichiesta"), tipoRichiesta},
                         {QStringLiteral("documentId"), documentId},
                         {QStringLiteral("motivo"), trimmed}};
    const ResultMap result = co_await callAction(QStringLiteral("richiediRivalutazione"), args, 60,
                                                 0, QStringLiteral("richiedi_rivalutazione"));
    co_return reshapeCopied(result, {kMessage});
}

// Passes no ruolo and asks for nomeUtente in the reply.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneFerie(QString ferieDocumentId, QString azione,
                                                       QString approvatoreEmail) {
    return approvazione(QStringLiteral("processaApprovazioneFerie"),
                        QStringLiteral("ferieDocumentId"), std::move(ferieDocumentId),
                        std::move(azione), std::move(approvatoreEmail), std::nullopt, true);
}

// Uses the key richiestaDocumentId, as the timbratura approval does; the function name is what
// separates the two.
QCoro::Task<ResultMap> chiamaProcessaApprovazionePermesso(QString richiestaDocumentId,
                                                          QString azione,
                                                          QString approvatoreEmail) {
    return approvazione(QStringLiteral("processaApprovazionePermesso"),
                        QStringLiteral("richiestaDocumentId"), std::move(richiestaDocumentId),
                        std::move(azione), std::move(approvatoreEmail), std::nullopt, true);
}

// The final false keeps nomeUtente out of the copied reply keys, unlike the other approvals.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneTimbratura(QString richiestaDocumentId,
                                                            QString azione,
                                                            QString approvatoreEmail) {
    return approvazione(QStringLiteral("processaApprovazioneTimbratura"),
                        QStringLiteral("richiestaDocumentId"), std::move(richiestaDocumentId),
                        std::move(azione), std::move(approvatoreEmail), std::nullopt, false);
}

// The only approval that forwards a ruolo; when it is left out, the check in approvazione still
// lets the call through.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneTrasferta(QString trasfertaDocumentId,
                                                           QString azione, QString approvatoreEmail,
                                                           OptText ruolo) {
    return approvazione(QStringLiteral("processaApprovazioneTrasferta"),
                        QStringLiteral("trasfertaDocumentId"), std::move(trasfertaDocumentId),
                        std::move(azione), std::move(approvatoreEmail), std::move(ruolo), true);
}

} // namespace orv
