// The typed server actions: refusals, argument maps, functions, timeouts,
// journalling and the reshaped results.
#include "actions_fixture.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/azioni_richieste.h"
#include "custom_code/actions/pausa_pranzo_e_computo.h"
#include "platform/desktop/link_opener.h"

#include <QTimeZone>

#include <functional>

namespace orv::test {
namespace {

using Action = std::function<QCoro::Task<ResultMap>()>;
// Lets a table row pass "argument not given" in one short word. It is kept apart from an empty
// string because the actions take optional values, and the rows below check that both forms count
// as missing.
const std::nullopt_t none = std::nullopt;

// Decodes UTF-8 because the expected messages contain accented letters: "è" takes two bytes in the
// literal and must become one QString character. Reading it as Latin-1 would give two characters,
// and the comparison with the action's message would fail.
QString text(const char *s) {
    return QString::fromUtf8(s);
}

// Builds a wall-clock time in the zone the app uses, so the expected strings hold on a machine set
// to any time zone. For example romeTime(2026, 3, 5, 7, 5) must appear in an argument map as
// 07:05, with no shift.
QDateTime romeTime(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

// Adds nothing to ActionsTest; it only gives these tests a suite name of their own while they
// share that fixture's set-up.
class TypedActionsTest : public ActionsTest {};

// One call that must be turned down locally. The action is stored as a function, so building the
// table starts nothing; the coroutine is created when the loop invokes the row.
struct Refusal {
    // Shown through SCOPED_TRACE when an expectation fails. Every row runs the same assertions, so
    // this label is what tells which case broke.
    const char *name;
    Action action;
    // The complete expected text of the "error" entry, compared exactly. Rewording a message in an
    // action means changing it here too.
    const char *message;
};

// Each row calls an action with one or more required arguments absent, empty or invalid, and
// expects a finished result map instead of a server call. Where an action has several rows, each
// one breaks a different argument, so dropping a single check from the action makes its row fail.
TEST_F(TypedActionsTest, MissingArgumentsAreRefusedWithoutAnyCall) {
    // A default-constructed QString, which is empty. In the tables it stands for a text argument
    // that was given but has no content.
    const QString e;
    // Any non-empty text passes the presence checks. Even dates are given as "x" where the action
    // takes them as text, so these actions must not start parsing such arguments without new test
    // values.
    const QString x = QStringLiteral("x");
    // One character over the limit of 500, to hit the boundary from above. The accepted side,
    // exactly 500, is covered in ParticularArgumentMaps.
    const QString motivo501(501, QLatin1Char('m'));
    // The message names all required arguments, whichever one is missing, so the four leave rows
    // share one text. The optional nomeUtente and note must not appear in it.
    const char *ferie = "Parametri obbligatori mancanti: idUtente, email, azienda, inizioFerie, "
                        "fineFerie, referenteEmail";
    const char *permesso = "Parametri obbligatori mancanti: idUtente, email, azienda, "
                           "inizioPermesso, finePermesso, referenteEmail";
    const char *timbratura = "Parametri obbligatori mancanti: idUtente, email, azienda, "
                             "orarioTimbratura, referenteEmail";
    const char *assenza = "Parametri obbligatori mancanti: idUtente, email, azienda, "
                          "tipoAssenza, dataInizio, dataFine";
    // Neither referenteEmail nor quadroEmail is listed, because one of the two is enough for a
    // business trip. That rule has a message of its own, checked by the row where both are empty.
    const char *trasferta = "Parametri obbligatori mancanti: idUtente, email, azienda, "
                            "inizioTrasferta, fineTrasferta";
    // One text covers four different failures: a request type that is not accepted, such as
    // "assenza", a missing document id, a blank reason and a reason that is too long.
    const char *rivalutazione = "Parametri obbligatori mancanti o non validi: tipoRichiesta, "
                                "documentId, motivo (non vuoto, max 500 caratteri)";
    // Fills the date parameters of the HR rows. Those rows are refused because of another
    // argument, so its value never matters here.
    const QDateTime t = romeTime(2026, 3, 5, 9, 0);
    // The rows mix none and the empty string on purpose: for leave, a start of none and an end of
    // "" must lead to the same refusal. Optional arguments are filled in most rows, so that the
    // refusal can only come from the required one.
    const std::vector<Refusal> rows{
        {"ferie senza referente",
         [=] { return chiamaProcessaRichiestaFerie(x, x, x, x, x, x, x, e); }, ferie},
        {"ferie senza inizio",
         [=] { return chiamaProcessaRichiestaFerie(x, x, x, x, none, x, x, x); }, ferie},
        {"ferie con fine vuota",
         [=] { return chiamaProcessaRichiestaFerie(x, x, x, x, x, e, x, x); }, ferie},
        {"ferie senza utente", [=] { return chiamaProcessaRichiestaFerie(e, x, x, x, x, x, x, x); },
         ferie},
        {"permesso con fine vuota",
         [=] { return chiamaProcessaRichiestaPermesso(x, x, x, x, x, e, x, x); }, permesso},
        {"permesso senza azienda",
         [=] { return chiamaProcessaRichiestaPermesso(x, x, x, e, x, x, x, x); }, permesso},
        {"timbratura senza orario",
         [=] { return chiamaProcessaRichiestaTimbratura(x, x, x, x, x, none, x, x); }, timbratura},
        {"timbratura senza email",
         [=] { return chiamaProcessaRichiestaTimbratura(x, e, x, x, x, x, x, x); }, timbratura},
        {"assenza senza tipo",
         [=] { return chiamaProcessaRichiestaAssenza(x, x, x, x, none, true, x, x, x); }, assenza},
        {"assenza senza fine",
         [=] { return chiamaProcessaRichiestaAssenza(x, x, x, x, x, false, x, e, x); }, assenza},
        {"trasferta senza fine",
         [=] {
             // The seventh argument, fineTrasferta, is the only one missing. Both e-mail addresses
             // are given, so the result must be the general message and not the one about the two
             // addresses.
             return chiamaProcessaRichiestaTrasferta(x, x, x, x, x, x, none, true, x, x, x, x, x, x,
                                                     x);
         },
         trasferta},
        {"trasferta senza referente né quadro",
         [=] {
             // All required arguments are present and both addresses, the tenth and eleventh
             // arguments, are empty. The general check therefore passes and only the either-or
             // rule can refuse the call.
             return chiamaProcessaRichiestaTrasferta(x, x, e, e, x, x, x, none, e, e, e, e, e, e,
                                                     e);
         },
         "Almeno uno tra referenteEmail e quadroEmail è obbligatorio"},
        {"elimina pendente", [=] { return chiamaEliminaRichiestaPendente(e); },
         "tutteLeRichiesteDocId è obbligatorio"},
        {"rivalutazione di un'assenza",
         [=] { return chiamaRichiediRivalutazione(QStringLiteral("assenza"), x, x); },
         rivalutazione},
        {"rivalutazione con motivo di soli spazi",
         [=] { return chiamaRichiediRivalutazione(QStringLiteral("ferie"), x, text("   ")); },
         rivalutazione},
        {"rivalutazione con motivo di 501 caratteri",
         [=] {
             // The text is 503 characters long with its two leading spaces and 501 after trimming,
             // so it is over the limit either way. It shows that trimming does not rescue a reason
             // that is really too long.
             return chiamaRichiediRivalutazione(QStringLiteral("permesso"), x,
                                                QStringLiteral("  ") + motivo501);
         },
         rivalutazione},
        {"rivalutazione senza documento",
         [=] { return chiamaRichiediRivalutazione(QStringLiteral("trasferta"), e, x); },
         rivalutazione},
        {"approvazione ferie", [=] { return chiamaProcessaApprovazioneFerie(x, e, x); },
         "Parametri obbligatori mancanti: ferieDocumentId, azione, approvatoreEmail"},
        {"approvazione permesso", [=] { return chiamaProcessaApprovazionePermesso(e, x, x); },
         "Parametri obbligatori mancanti: richiestaDocumentId, azione, approvatoreEmail"},
        {"approvazione timbratura", [=] { return chiamaProcessaApprovazioneTimbratura(x, x, e); },
         "Parametri obbligatori mancanti: richiestaDocumentId, azione, approvatoreEmail"},
        {"approvazione trasferta", [=] { return chiamaProcessaApprovazioneTrasferta(e, x, x, x); },
         "Parametri obbligatori mancanti: trasfertaDocumentId, azione, approvatoreEmail"},
        {"ricalcolo periodo", [=] { return chiamaRicalcolaComputoPeriodo(x, x, e, x, true, x); },
         "Parametri obbligatori mancanti: azienda, startDate, endDate"},
        {"giorni mancanti", [=] { return chiamaCreaGiorniMancanti(none, x, x, x); },
         "Parametri obbligatori mancanti: azienda, startDate, endDate"},
        {"pasti via e-mail", [=] { return chiamaEsportaPastiEmail(x, x, none); },
         "Parametri obbligatori mancanti: dataInizio, dataFine, azienda"},
        {"inserimento diretto",
         [=] { return chiamaInserimentoDirettoHR(e, 7, x, x, x, false, x, x, x); },
         "Parametri obbligatori mancanti: tipo, idUtente, azienda, dataInizio, dataFine"},
        {"modifica HR", [=] { return chiamaRegistraModificaHR(7, e, t); },
         "Parametri obbligatori mancanti: idUtente, azienda, giornoOrario"},
        {"elimina timbratura", [=] { return chiamaEliminaTimbratura(x, x, x, e); },
         "Parametri obbligatori mancanti: codiceDocTimbratura, orarioTimbratura, azienda, "
         "idUtente"},
        {"elimina ferie HR", [=] { return chiamaEliminaFerieHR(e); },
         "richiestaDocumentId è obbligatorio"},
        {"elimina assenza HR", [=] { return chiamaEliminaAssenzaHR(e); },
         "richiestaDocumentId è obbligatorio"},
        {"modifica assenza HR", [=] { return chiamaModificaAssenzaHR(none, x, t, t); },
         "richiestaDocumentId è obbligatorio"},
        {"protocollo di soli spazi",
         [=] { return chiamaAggiornaProtocolloAssenza(x, text("   ")); },
         "Parametri obbligatori mancanti: richiestaDocumentId, numeroProtocollo"},
        {"allegato senza assenza né file", [=] { return chiamaAllegaDocumentoAssenza(none, e, x); },
         "assenzaId è obbligatorio"},
        {"allegato senza file", [=] { return chiamaAllegaDocumentoAssenza(x, e, x); },
         "fileUrl è obbligatorio"},
        {"rimuovi documento", [=] { return chiamaRimuoviDocumentoAssenza(e); },
         "documentoId è obbligatorio"},
        {"collega account", [=] { return chiamaCollegaAccountUtente(e, x, x); },
         "Parametri obbligatori mancanti: azione, email"},
        {"e-mail senza messaggio", [=] { return chiamaSendTransactionalEmail(x, x, none); },
         "Parametri obbligatori mancanti: email, soggetto, messaggio"},
        {"e-mail senza soggetto", [=] { return chiamaSendTransactionalEmail(x, e, x); },
         "Parametri obbligatori mancanti: email, soggetto, messaggio"},
        {"rimuovi giorno di ferie", [=] { return chiamaRimuoviGiornoFerieHR(e, t); },
         "richiestaDocumentId è obbligatorio"},
    };
    // Nothing is cleared between rows, so calls and journal entries from all of them pile up and
    // are checked once after the loop.
    for (const Refusal &row : rows) {
        SCOPED_TRACE(row.name);
        const ResultMap result = finish(row.action());
        // Compares the whole map, so an additional key in a refusal fails as surely as a wrong
        // message. The code "invalid-argument" has the same form as the codes a failed server call
        // returns, so callers can handle both alike.
        EXPECT_EQ(result,
                  (ResultMap{{QStringLiteral("success"), false},
                             {QStringLiteral("error"), text(row.message)},
                             {QStringLiteral("errorCode"), QStringLiteral("invalid-argument")}}));
    }
    // Covers every row at once: a single request sent by any of them makes the list non-empty. To
    // find the culprit, look at what the recorded call is named, since the row's trace is no
    // longer active here.
    EXPECT_TRUE(fake->calls().isEmpty());
    // Refusals leave no journal entry, not even for the actions that are journalled when they go
    // through, such as the leave and permission requests. The argument check must therefore come
    // before the journalling.
    EXPECT_TRUE(journalled.isEmpty());
}

// One successful call and what must be seen around it: the function reached, the time allowed, the
// journal entry and the keys taken from the reply.
struct Call {
    const char *name;
    Action action;
    // The server's name for the function, which need not match the C++ name:
    // chiamaEsportaPastiEmail calls "exportPastiEmail".
    const char *function;
    // Differs by action: 60 seconds for short operations, 300 or 540 for those listed with longer
    // limits. A changed timeout in an action must be matched here.
    std::chrono::seconds timeout;
    const char *journal; // "" when not journalled
    // Keys expected after "success", in this order. An empty list means that the action reports
    // success and nothing else from the reply.
    QStringList copied;
};

// A reply holding every key any action copies (each valued with its own name) and one more.
const char *kFullReply = R"({
    "message": "message", "esito": "esito", "motivo": "motivo",
    "codiceRichiesta": "codiceRichiesta", "richiestaDocumentId": "richiestaDocumentId",
    "tipoRichiesta": "tipoRichiesta", "ferieDocumentId": "ferieDocumentId",
    "trasfertaDocumentId": "trasfertaDocumentId", "idUtente": "idUtente",
    "nomeUtente": "nomeUtente", "azione": "azione", "nuovoStato": "nuovoStato",
    "erroriBackground": "erroriBackground", "creati": "creati", "saltati": "saltati",
    "errori": "errori", "utentiProcessati": "utentiProcessati", "giorniRange": "giorniRange",
    "url": "url", "recordCount": "recordCount", "totaleDays": "totaleDays",
    "dipendentiCount": "dipendentiCount", "recipientEmail": "recipientEmail",
    "emailSent": "emailSent", "emailError": "emailError", "eliminazioni": "eliminazioni",
    "wasOrphan": "wasOrphan", "dataInizio": "dataInizio", "dataFine": "dataFine",
    "tipoAssenza": "tipoAssenza", "oraria": "oraria", "statoRichiesta": "statoRichiesta",
    "numeroProtocollo": "numeroProtocollo", "documentoId": "documentoId", "userId": "userId",
    "assenzaId": "assenzaId", "numeroDocumenti": "numeroDocumenti", "invariato": "invariato",
    "gruppo": "gruppo", "extra": "extra"})";

// All rows get the same reply, which holds far more keys than any one action wants. An action that
// passes the reply through unfiltered, or copies one key too many, fails on the key list; one that
// forgets a key fails there too. The period recalculation and the removal of one leave day shape
// their results differently and are checked in ResultParticulars.
TEST_F(TypedActionsTest, EachActionCallsItsFunctionAndCopiesItsKeys) {
    const QString x = QStringLiteral("x");
    const QDateTime t = romeTime(2026, 3, 5, 9, 0);
    // The four approvals return nearly the same keys. They differ in the name of the document key,
    // and the clock-in approval has no nomeUtente, hence the flag. The order built here matters,
    // because the key lists are compared in order.
    auto approvalKeys = [&](const char *documentKey, bool withName) {
        QStringList keys{"message", QString::fromLatin1(documentKey), "idUtente"};
        if (withName)
            keys << "nomeUtente";
        // The plain auto return type makes this a copy of the list. That is needed, since
        // operator<< returns a reference to the local variable, which is gone once the lambda
        // ends.
        return keys << "azione"
                    << "nuovoStato"
                    << "erroriBackground";
    };
    // Every argument is filled here, because this test looks at the reply and not at what is sent.
    // The argument maps have their own table in the next test.
    const std::vector<Call> rows{
        {"ferie",
         [=] { return chiamaProcessaRichiestaFerie(x, x, x, x, x, x, x, x); },
         "processaRichiestaFerie",
         540s,
         "richiesta_ferie",
         {"message"}},
        {"permesso",
         [=] { return chiamaProcessaRichiestaPermesso(x, x, x, x, x, x, x, x); },
         "processaRichiestaPermesso",
         540s,
         "richiesta_permesso",
         {"message"}},
        {"timbratura",
         [=] { return chiamaProcessaRichiestaTimbratura(x, x, x, x, x, x, x, x); },
         "processaRichiestaTimbratura",
         540s,
         "richiesta_timbratura",
         {"message"}},
        {"assenza",
         [=] { return chiamaProcessaRichiestaAssenza(x, x, x, x, x, true, x, x, x); },
         "processaRichiestaAssenza",
         60s,
         "richiesta_assenza",
         {"message", "esito", "motivo", "codiceRichiesta", "richiestaDocumentId"}},
        {"trasferta",
         [=] {
             // The eighth argument is the foreign-trip flag among fourteen texts. With everything
             // else set to "x" this row says nothing about their order;
             // EveryActionsArgumentMapAndRetries does.
             return chiamaProcessaRichiestaTrasferta(x, x, x, x, x, x, x, true, x, x, x, x, x, x,
                                                     x);
         },
         "processaRichiestaTrasferta",
         540s,
         "",
         {"message"}},
        {"elimina pendente",
         [=] { return chiamaEliminaRichiestaPendente(x); },
         "eliminaRichiestaPendente",
         60s,
         "",
         {"message", "tipoRichiesta", "richiestaDocumentId"}},
        {"rivalutazione",
         [=] { return chiamaRichiediRivalutazione(QStringLiteral("ferie"), x, x); },
         "richiediRivalutazione",
         60s,
         "richiedi_rivalutazione",
         {"message"}},
        {"approva ferie", [=] { return chiamaProcessaApprovazioneFerie(x, x, x); },
         "processaApprovazioneFerie", 540s, "", approvalKeys("ferieDocumentId", true)},
        {"approva permesso", [=] { return chiamaProcessaApprovazionePermesso(x, x, x); },
         "processaApprovazionePermesso", 540s, "", approvalKeys("richiestaDocumentId", true)},
        {"approva timbratura", [=] { return chiamaProcessaApprovazioneTimbratura(x, x, x); },
         "processaApprovazioneTimbratura", 540s, "", approvalKeys("richiestaDocumentId", false)},
        {"approva trasferta", [=] { return chiamaProcessaApprovazioneTrasferta(x, x, x, x); },
         "processaApprovazioneTrasferta", 540s, "", approvalKeys("trasfertaDocumentId", true)},
        {"giorni mancanti",
         [=] { return chiamaCreaGiorniMancanti(x, x, x, x); },
         "creaGiorniMancanti",
         300s,
         "",
         {"creati", "saltati", "errori", "utentiProcessati", "giorniRange"}},
        {"excel",
         [=] { return chiamaExportToExcel(x, x, x, x, x); },
         "exportToExcel",
         540s,
         "",
         {"url", "recordCount", "totaleDays", "dipendentiCount"}},
        {"pasti",
         [=] { return chiamaEsportaPastiEmail(x, x, x); },
         "exportPastiEmail",
         540s,
         "",
         {"url", "recipientEmail", "emailSent", "emailError", "recordCount", "dipendentiCount"}},
        {"inserimento diretto",
         [=] { return chiamaInserimentoDirettoHR(x, 7, x, x, x, true, x, x, x); },
         "inserimentoDirettoHR",
         300s,
         "",
         {"esito", "motivo", "richiestaDocumentId", "codiceRichiesta"}},
        {"modifica HR",
         [=] { return chiamaRegistraModificaHR(7, x, t); },
         "registraModificaHR",
         60s,
         "",
         {}},
        {"elimina timbratura",
         [=] { return chiamaEliminaTimbratura(x, x, x, x); },
         "eliminaTimbratura",
         60s,
         "",
         {"eliminazioni", "errori"}},
        {"elimina ferie HR",
         [=] { return chiamaEliminaFerieHR(x); },
         "eliminaFerieHR",
         300s,
         "",
         {"wasOrphan", "dataInizio", "dataFine"}},
        {"elimina assenza HR",
         [=] { return chiamaEliminaAssenzaHR(x); },
         "eliminaAssenzaHR",
         300s,
         "",
         {"tipoAssenza", "dataInizio", "dataFine"}},
        {"modifica assenza HR",
         [=] { return chiamaModificaAssenzaHR(x, x, t, t); },
         "modificaAssenzaHR",
         300s,
         "",
         {"esito", "motivo", "wasOrphan", "tipoAssenza", "oraria", "statoRichiesta", "dataInizio",
          "dataFine"}},
        {"protocollo",
         [=] { return chiamaAggiornaProtocolloAssenza(x, x); },
         "aggiornaProtocolloAssenza",
         60s,
         "",
         {"numeroProtocollo"}},
        {"allega",
         [=] { return chiamaAllegaDocumentoAssenza(x, x, x); },
         "allegaDocumentoAssenza",
         60s,
         "",
         {"documentoId", "userId"}},
        {"rimuovi documento",
         [=] { return chiamaRimuoviDocumentoAssenza(x); },
         "rimuoviDocumentoAssenza",
         60s,
         "",
         {"assenzaId", "numeroDocumenti"}},
        {"collega",
         [=] { return chiamaCollegaAccountUtente(x, x, x); },
         "collegaAccountUtente",
         60s,
         "",
         {"invariato", "gruppo"}},
        {"e-mail",
         [=] { return chiamaSendTransactionalEmail(x, x, x); },
         "sendTransactionalEmail",
         60s,
         "",
         {"message"}},
    };
    // The handler ignores which function was called and answers all of them. A wrong function name
    // therefore surfaces in the name comparison below and not as a failed call.
    fake->setHandler([](const FakeFunctionsClient::Call &) {
        return std::optional<FakeFunctionsClient::Answer>(
            FakeFunctionsClient::Answer{reply(kFullReply)});
    });
    for (const Call &row : rows) {
        SCOPED_TRACE(row.name);
        // Calls and journal names are reset for each row so that the counts refer to this row
        // alone. The journal details are deliberately left to accumulate, since they are checked
        // together after the loop.
        fake->clearCalls();
        journalled.clear();
        const ResultMap result = finish(row.action());
        // An ASSERT and not an EXPECT, because the next lines read the first recorded call, which
        // must exist. A failure here ends the test, so later rows do not run.
        ASSERT_EQ(fake->calls().size(), 1);
        EXPECT_EQ(fake->calls().first().name, text(row.function));
        EXPECT_EQ(fake->calls().first().timeout, row.timeout);
        // The dereference looks at the first character: for "" it is the terminating zero, so the
        // row expects no journal entry at all. For a name it expects exactly one entry, which also
        // catches an action that journals twice.
        EXPECT_EQ(journalled, *row.journal ? QStringList{text(row.journal)} : QStringList());
        // Checks content and order in one go: "success" comes first, followed by the copied keys
        // as listed in the row. The lists are not alphabetical, so an action that builds its
        // result in another sequence fails here.
        EXPECT_EQ(result.keys(), QStringList{"success"} + row.copied);
        // The reply holds no "success" key, so this true is the default the action supplies when
        // the server does not state an outcome.
        EXPECT_EQ(result.value(QStringLiteral("success")), QVariant(true));
        // Each value in the reply equals its own key name. If an action stored, say, "errori"
        // under "saltati", the key list would still match but this comparison would fail.
        for (const QString &key : row.copied)
            EXPECT_EQ(result.value(key), QVariant(key)) << key.toStdString();
    }
    // The journalled actions go in without details.
    for (const QVariantMap &details : journalDetails)
        EXPECT_TRUE(details.isEmpty());
}

// One action with the exact arguments it must send and the number of times it may repeat the call.
struct Arguments {
    const char *name;
    Action action;
    const char *function;
    const char *args; // the argument map sent, as JSON
    // Attempts made after the first one, so the expected number of calls is 1 + retries. In the
    // table only registraModificaHR has 2; the others have 0 and must give up at the first
    // "unavailable". A repeated submission could be carried out twice, so raise a value only for a
    // function that can bear it.
    int retries;
};

// Every action called with every argument given and each text argument valued
// with its own key's name, so that an argument sent under another key shows;
// then, against a server that only answers "unavailable", how often it tries.
TEST_F(TypedActionsTest, EveryActionsArgumentMapAndRetries) {
    // Latin-1 is enough because the key names are plain ASCII. The lambdas capture this helper by
    // value, so a row can use it whenever it is invoked.
    const auto a = [](const char *s) { return QString::fromLatin1(s); };
    // Hour and minute are both below ten, so the expected "07:05" fails if the formatting drops a
    // leading zero.
    const QDateTime inizio = romeTime(2026, 3, 5, 7, 5);
    // Differs from the start in both day and time, so swapped dates cannot go unnoticed in the row
    // that sends both.
    const QDateTime fine = romeTime(2026, 3, 6, 18, 30);
    // Values that are not text are chosen to show their type: the flags must arrive as JSON
    // booleans, and 1042 as a number where the C++ parameter is numeric. The dates passed as
    // QDateTime must come out as local time with milliseconds and no zone offset, and the leave
    // day to remove as a bare date.
    const std::vector<Arguments> rows{
        {"ferie",
         [=] {
             // Eight text arguments in a row give the compiler no way to notice a swap. With the
             // key names as values, exchanging inizioFerie and fineFerie in the action would send
             // "inizioFerie" under the key fineFerie, and the map would differ.
             return chiamaProcessaRichiestaFerie(a("idUtente"), a("email"), a("nomeUtente"),
                                                 a("azienda"), a("inizioFerie"), a("fineFerie"),
                                                 a("note"), a("referenteEmail"));
         },
         "processaRichiestaFerie",
         R"({"idUtente": "idUtente", "email": "email", "azienda": "azienda",
             "inizioFerie": "inizioFerie", "fineFerie": "fineFerie",
             "referenteEmail": "referenteEmail", "nomeUtente": "nomeUtente", "note": "note"})",
         0},
        {"permesso",
         [=] {
             return chiamaProcessaRichiestaPermesso(
                 a("idUtente"), a("email"), a("nomeUtente"), a("azienda"), a("inizioPermesso"),
                 a("finePermesso"), a("motivo"), a("referenteEmail"));
         },
         "processaRichiestaPermesso",
         R"({"idUtente": "idUtente", "email": "email", "azienda": "azienda",
             "inizioPermesso": "inizioPermesso", "finePermesso": "finePermesso",
             "referenteEmail": "referenteEmail", "nomeUtente": "nomeUtente",
             "motivo": "motivo"})",
         0},
        {"timbratura",
         [=] {
             // The clock-in request takes first and last name separately, as the business trip
             // does, whereas leave, permission and absence send one nomeUtente.
             return chiamaProcessaRichiestaTimbratura(
                 a("idUtente"), a("email"), a("nome"), a("cognome"), a("azienda"),
                 a("orarioTimbratura"), a("note"), a("referenteEmail"));
         },
         "processaRichiestaTimbratura",
         R"({"idUtente": "idUtente", "email": "email", "azienda": "azienda",
             "orarioTimbratura": "orarioTimbratura", "referenteEmail": "referenteEmail",
             "nome": "nome", "cognome": "cognome", "note": "note"})",
         0},
        {"assenza",
         [=] {
             // The flag oraria sits between the absence type and the dates in the call. It is sent
             // as a real boolean, not as the text "true".
             return chiamaProcessaRichiestaAssenza(a("idUtente"), a("email"), a("nomeUtente"),
                                                   a("azienda"), a("tipoAssenza"), true,
                                                   a("dataInizio"), a("dataFine"), a("note"));
         },
         "processaRichiestaAssenza",
         R"({"idUtente": "idUtente", "email": "email", "azienda": "azienda",
             "tipoAssenza": "tipoAssenza", "oraria": true, "dataInizio": "dataInizio",
             "dataFine": "dataFine", "nomeUtente": "nomeUtente", "note": "note"})",
         0},
        {"trasferta",
         [=] {
             // The C++ parameter estero-flag comes after the dates and is sent as trasfertaEstero.
             // Both addresses are given here and both must be sent; the either-or rule sets a
             // minimum and does not pick one.
             return chiamaProcessaRichiestaTrasferta(
                 a("idUtente"), a("email"), a("nome"), a("cognome"), a("azienda"),
                 a("inizioTrasferta"), a("fineTrasferta"), true, a("note"), a("referenteEmail"),
                 a("quadroEmail"), a("motivo"), a("destinazione"), a("cliente"),
                 a("numeroCommessa"));
         },
         "processaRichiestaTrasferta",
         R"({"idUtente": "idUtente", "email": "email", "azienda": "azienda",
             "inizioTrasferta": "inizioTrasferta", "fineTrasferta": "fineTrasferta",
             "trasfertaEstero": true, "nome": "nome", "cognome": "cognome", "note": "note",
             "referenteEmail": "referenteEmail", "quadroEmail": "quadroEmail",
             "motivo": "motivo", "destinazione": "destinazione", "cliente": "cliente",
             "numeroCommessa": "numeroCommessa"})",
         0},
        {"elimina pendente",
         [=] { return chiamaEliminaRichiestaPendente(a("tutteLeRichiesteDocId")); },
         "eliminaRichiestaPendente", R"({"tutteLeRichiesteDocId": "tutteLeRichiesteDocId"})", 0},
        {"rivalutazione",
         [=] { return chiamaRichiediRivalutazione(a("permesso"), a("documentId"), a("motivo")); },
         "richiediRivalutazione",
         R"({"tipoRichiesta": "permesso", "documentId": "documentId", "motivo": "motivo"})", 0},
        {"approva ferie",
         [=] {
             // The document id travels under a different key in each family: ferieDocumentId here,
             // richiestaDocumentId for permissions and clock-ins, trasfertaDocumentId for trips.
             return chiamaProcessaApprovazioneFerie(a("ferieDocumentId"), a("azione"),
                                                    a("approvatoreEmail"));
         },
         "processaApprovazioneFerie",
         R"({"ferieDocumentId": "ferieDocumentId", "azione": "azione",
             "approvatoreEmail": "approvatoreEmail"})",
         0},
        {"approva permesso",
         [=] {
             return chiamaProcessaApprovazionePermesso(a("richiestaDocumentId"), a("azione"),
                                                       a("approvatoreEmail"));
         },
         "processaApprovazionePermesso",
         R"({"richiestaDocumentId": "richiestaDocumentId", "azione": "azione",
             "approvatoreEmail": "approvatoreEmail"})",
         0},
        {"approva timbratura",
         [=] {
             return chiamaProcessaApprovazioneTimbratura(a("richiestaDocumentId"), a("azione"),
                                                         a("approvatoreEmail"));
         },
         "processaApprovazioneTimbratura",
         R"({"richiestaDocumentId": "richiestaDocumentId", "azione": "azione",
             "approvatoreEmail": "approvatoreEmail"})",
         0},
        {"approva trasferta",
         [=] {
             // Only the trip approval takes a role in addition to the document, the decision and
             // the approver.
             return chiamaProcessaApprovazioneTrasferta(a("trasfertaDocumentId"), a("azione"),
                                                        a("approvatoreEmail"), a("ruolo"));
         },
         "processaApprovazioneTrasferta",
         R"({"trasfertaDocumentId": "trasfertaDocumentId", "azione": "azione",
             "approvatoreEmail": "approvatoreEmail", "ruolo": "ruolo"})",
         0},
        {"ricalcolo",
         [=] {
             // The order of the parameters differs from that of the required arguments in the
             // message: idUtente comes fourth, before the flag, although it is optional. The dry
             // run, with the flag false and no confirmation, is covered in ParticularArgumentMaps.
             return chiamaRicalcolaComputoPeriodo(a("azienda"), a("startDate"), a("endDate"),
                                                  a("idUtente"), true, a("conferma"));
         },
         "ricalcolaComputoPeriodo",
         R"({"azienda": "azienda", "startDate": "startDate", "endDate": "endDate",
             "apply": true, "idUtente": "idUtente", "conferma": "conferma"})",
         0},
        {"giorni mancanti",
         [=] {
             return chiamaCreaGiorniMancanti(a("azienda"), a("startDate"), a("endDate"),
                                             a("idUtente"));
         },
         "creaGiorniMancanti",
         R"({"azienda": "azienda", "startDate": "startDate", "endDate": "endDate",
             "idUtente": "idUtente"})",
         0},
        {"excel",
         [=] {
             return chiamaExportToExcel(a("dataInizio"), a("dataFine"), a("idUtente"), a("azienda"),
                                        a("mode"));
         },
         "exportToExcel",
         R"({"dataInizio": "dataInizio", "dataFine": "dataFine", "idUtente": "idUtente",
             "azienda": "azienda", "mode": "mode"})",
         0},
        {"pasti",
         [=] { return chiamaEsportaPastiEmail(a("dataInizio"), a("dataFine"), a("azienda")); },
         "exportPastiEmail",
         R"({"dataInizio": "dataInizio", "dataFine": "dataFine", "azienda": "azienda"})", 0},
        {"inserimento diretto",
         [=] {
             // The user id is an integer in this action and must reach the server as the number
             // 1042. Most other actions take it as text, and the JSON comparison tells the two
             // types apart.
             return chiamaInserimentoDirettoHR(a("tipo"), 1042, a("azienda"), a("dataInizio"),
                                               a("dataFine"), true, a("tipoAssenza"), a("note"),
                                               a("numeroProtocollo"));
         },
         "inserimentoDirettoHR",
         R"({"tipo": "tipo", "idUtente": 1042, "azienda": "azienda",
             "dataInizio": "dataInizio", "dataFine": "dataFine", "oraria": true,
             "tipoAssenza": "tipoAssenza", "note": "note",
             "numeroProtocollo": "numeroProtocollo"})",
         0},
        {"modifica HR", [=] { return chiamaRegistraModificaHR(1042, a("azienda"), inizio); },
         "registraModificaHR",
         R"({"azione": "aggiunta_timbratura", "idUtente": 1042, "azienda": "azienda",
             "giorno": "2026-03-05T07:05:00.000", "orario": "07:05"})",
         2},
        {"elimina timbratura",
         [=] {
             return chiamaEliminaTimbratura(a("codiceDocTimbratura"), a("orarioTimbratura"),
                                            a("azienda"), a("idUtente"));
         },
         "eliminaTimbratura",
         R"({"codiceDocTimbratura": "codiceDocTimbratura",
             "orarioTimbratura": "orarioTimbratura", "azienda": "azienda",
             "idUtente": "idUtente"})",
         0},
        {"elimina ferie HR", [=] { return chiamaEliminaFerieHR(a("richiestaDocumentId")); },
         "eliminaFerieHR", R"({"richiestaDocumentId": "richiestaDocumentId"})", 0},
        {"elimina assenza HR", [=] { return chiamaEliminaAssenzaHR(a("richiestaDocumentId")); },
         "eliminaAssenzaHR", R"({"richiestaDocumentId": "richiestaDocumentId"})", 0},
        {"modifica assenza HR",
         [=] {
             // The two dates are passed as QDateTime and formatted by the action, so the expected
             // text is written out: 07:05 on the 5th gives 2026-03-05T07:05:00.000.
             return chiamaModificaAssenzaHR(a("richiestaDocumentId"), a("tipoAssenza"), inizio,
                                            fine);
         },
         "modificaAssenzaHR",
         R"({"richiestaDocumentId": "richiestaDocumentId", "tipoAssenza": "tipoAssenza",
             "dataInizio": "2026-03-05T07:05:00.000", "dataFine": "2026-03-06T18:30:00.000"})",
         0},
        {"protocollo",
         [=] {
             return chiamaAggiornaProtocolloAssenza(a("richiestaDocumentId"),
                                                    a("numeroProtocollo"));
         },
         "aggiornaProtocolloAssenza",
         R"({"richiestaDocumentId": "richiestaDocumentId",
             "numeroProtocollo": "numeroProtocollo"})",
         0},
        {"allega",
         [=] { return chiamaAllegaDocumentoAssenza(a("assenzaId"), a("fileUrl"), a("fileName")); },
         "allegaDocumentoAssenza",
         R"({"assenzaId": "assenzaId", "fileUrl": "fileUrl", "fileName": "fileName",
             "titolo": ""})",
         0},
        {"rimuovi documento", [=] { return chiamaRimuoviDocumentoAssenza(a("documentoId")); },
         "rimuoviDocumentoAssenza", R"({"documentoId": "documentoId"})", 0},
        {"collega",
         [=] { return chiamaCollegaAccountUtente(a("azione"), a("email"), a("emailAltro")); },
         "collegaAccountUtente",
         R"({"azione": "azione", "email": "email", "emailAltro": "emailAltro"})", 0},
        {"e-mail",
         [=] { return chiamaSendTransactionalEmail(a("email"), a("soggetto"), a("messaggio")); },
         "sendTransactionalEmail",
         R"({"email": "email", "soggetto": "soggetto", "messaggio": "messaggio"})", 0},
        {"rimuovi giorno di ferie",
         [=] { return chiamaRimuoviGiornoFerieHR(a("richiestaDocumentId"), fine); },
         "rimuoviGiornoFerieHR",
         R"({"richiestaDocumentId": "richiestaDocumentId", "giorno": "2026-03-06"})", 0},
    };
    // The waits between retries run on this clock, so it must be in place before any action
    // starts. It is handed to finish for both runs of each row.
    core::ScopedClock clock;
    // Each row runs twice: first against a server that accepts, to check the arguments, then
    // against one that is unavailable, to count the attempts.
    for (const Arguments &row : rows) {
        SCOPED_TRACE(row.name);
        fake->clearCalls();
        // Has to be set again for every row, because the second half of the previous round left
        // the handler that only fails.
        fake->setHandler([](const FakeFunctionsClient::Call &) {
            return std::optional<FakeFunctionsClient::Answer>(
                FakeFunctionsClient::Answer{reply("{}")});
        });
        const ResultMap sent = finish(row.action(), &clock);
        EXPECT_TRUE(sent.isSuccess());
        ASSERT_EQ(fake->calls().size(), 1);
        EXPECT_EQ(fake->calls().first().name, text(row.function));
        // Both sides are JSON objects, which compare by key and value, so the order of the keys in
        // the table's text is free. A missing, additional or differently typed entry still fails.
        EXPECT_EQ(fake->calls().first().args, json(row.args).toObject());

        // Drops the successful call of the first half; otherwise the number of attempts below
        // would be one too high.
        fake->clearCalls();
        fake->setHandler([](const FakeFunctionsClient::Call &) {
            return std::optional<FakeFunctionsClient::Answer>(
                FakeFunctionsClient::Answer{CallResult::failure(QStringLiteral("unavailable"))});
        });
        // Invoking the stored function again yields a fresh task, so this run does not depend on
        // the first one.
        const ResultMap failed = finish(row.action(), &clock);
        // After the last attempt the server's own code is passed on. The retries must not replace
        // it with an error of their own.
        EXPECT_EQ(failed.value(QStringLiteral("errorCode")),
                  QVariant(QStringLiteral("unavailable")));
        // For example 1 + 0 = 1 call for a leave request and 1 + 2 = 3 for the HR change log.
        EXPECT_EQ(fake->calls().size(), 1 + row.retries);
        // A retry must repeat the request unchanged, so every recorded attempt is compared, not
        // just the first.
        for (const FakeFunctionsClient::Call &call : fake->calls())
            EXPECT_EQ(call.args, json(row.args).toObject());
    }
}

// Makes the same request twice, once without name and note and once with them. Optional arguments
// with no content must be left out of the map and not sent as empty text.
TEST_F(TypedActionsTest, TheLeaveRequestSendsRequiredKeysThenNonEmptyOptionalOnes) {
    // One registered answer serves both requests below, unlike answerOnce, which other tests use
    // to queue replies one at a time.
    fake->answer(QStringLiteral("processaRichiestaFerie"), reply("{}"));
    const QString x = QStringLiteral("x");

    // The dates are deliberately in day/month form: the action forwards them as they are, without
    // parsing or reformatting. Only the third and seventh arguments, name and note, are empty.
    finish(chiamaProcessaRichiestaFerie(text("1042"), text("a@b.it"), QString(), text("Acme"),
                                        text("01/03"), text("05/03"), QString(), text("c@b.it")));
    finish(chiamaProcessaRichiestaFerie(text("1042"), text("a@b.it"), text("Anna"), text("Acme"),
                                        text("01/03"), text("05/03"), text("mare"),
                                        text("c@b.it")));

    // Guards the two index accesses that follow.
    ASSERT_EQ(fake->calls().size(), 2);
    // Six entries only. A nomeUtente or note with the value "" would make this comparison fail.
    EXPECT_EQ(fake->calls()[0].args, json(R"({"idUtente": "1042", "email": "a@b.it",
        "azienda": "Acme", "inizioFerie": "01/03", "fineFerie": "05/03",
        "referenteEmail": "c@b.it"})")
                                         .toObject());
    EXPECT_EQ(fake->calls()[1].args, json(R"({"idUtente": "1042", "email": "a@b.it",
        "azienda": "Acme", "inizioFerie": "01/03", "fineFerie": "05/03",
        "referenteEmail": "c@b.it", "nomeUtente": "Anna", "note": "mare"})")
                                         .toObject());
}

// Runs one action through four kinds of answer: a refusal stated inside the reply, an object
// without "success", a reply that is not an object, and a failed call. The first three are
// completed calls, so none of them may produce error keys.
TEST_F(TypedActionsTest, RepliesAreReshapedWhateverTheServerSays) {
    const QString x = QStringLiteral("x");
    // Makes a new, complete request on each use, so every answer queued with answerOnce is
    // consumed by the ferie() call right after it.
    auto ferie = [&] { return finish(chiamaProcessaRichiestaFerie(x, x, x, x, x, x, x, x)); };
    const QString fn = QStringLiteral("processaRichiestaFerie");

    // The server refused on its own terms: a success map with success false, no error keys.
    fake->answerOnce(fn, reply(R"({"success": false, "message": "Periodo chiuso"})"));
    // The false comes from the reply itself and overrides the default of true. Callers must
    // therefore look at "success" and not take a missing "error" key as a sign that the request
    // was accepted.
    EXPECT_EQ(ferie(), (ResultMap{{QStringLiteral("success"), false},
                                  {QStringLiteral("message"), QStringLiteral("Periodo chiuso")}}));
    // Must be checked before the next ferie() call, since each request that goes through to the
    // server adds to this list.
    EXPECT_EQ(journalled, QStringList{"richiesta_ferie"});
    // The journal judges the server-call result itself, which succeeded.
    ASSERT_EQ(journalResults.size(), 1);
    EXPECT_TRUE(journalResults.first().isSuccess());
    // The reply sits untouched under "data", including its own false. The journal thus sees the
    // raw answer, while the caller gets the reshaped map.
    EXPECT_EQ(journalResults.first().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("success"), false},
                           {QStringLiteral("message"), QStringLiteral("Periodo chiuso")}}));

    fake->answerOnce(fn, reply(R"({"message": "ok"})"));
    // With no "success" in the reply, an answer that arrived counts as a success.
    EXPECT_EQ(ferie(), (ResultMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"), QStringLiteral("ok")}}));

    fake->answerOnce(fn, reply(R"("solo testo")"));
    // The reply is a JSON string and has no keys to copy. The action still reports success and
    // keeps the "message" key with a null value, so the shape of the result stays the same.
    EXPECT_EQ(ferie(), (ResultMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"), QVariant()}}));

    // The call itself fails here. The server's text and code become "error" and "errorCode", and
    // no "message" key is added, unlike in the three cases above.
    fake->answerOnce(fn, CallResult::failure(QStringLiteral("permission-denied"),
                                             QStringLiteral("Non sei il referente")));
    EXPECT_EQ(ferie(),
              (ResultMap{{QStringLiteral("success"), false},
                         {QStringLiteral("error"), QStringLiteral("Non sei il referente")},
                         {QStringLiteral("errorCode"), QStringLiteral("permission-denied")}}));
}

// Covers the arguments that the two tables cannot: omitted options, defaults, trimming and empty
// values that are nevertheless sent. Which of these applies depends on the action, so a shared
// rule for all of them would break some rows.
TEST_F(TypedActionsTest, ParticularArgumentMaps) {
    fake->setHandler([](const FakeFunctionsClient::Call &) {
        return std::optional<FakeFunctionsClient::Answer>(FakeFunctionsClient::Answer{reply("{}")});
    });
    const QString e;
    const QString x = QStringLiteral("x");
    // The longest reason allowed, and also the value expected at the server once the surrounding
    // white space is gone.
    const QString motivo500(500, QLatin1Char('m'));
    struct Row {
        const char *name;
        Action action;
        // The full expected map, or nullptr when only the "motivo" entry is to be compared, which
        // spares writing 500 characters into a JSON literal.
        const char *args;
    };
    // Empty text is not treated uniformly. The Excel export sends empty dates as "" but leaves out
    // the empty user, company and mode; an attachment sends an empty fileName. The last row passes
    // 23:30 and expects only the day, 2026-03-05.
    const std::vector<Row> rows{
        {"trasferta con il solo quadro",
         [=] {
             // Only quadroEmail is given, which satisfies the either-or rule. The missing
             // foreign-trip flag is sent as false and not left out, whereas the empty texts
             // disappear from the map.
             return chiamaProcessaRichiestaTrasferta(x, x, e, e, x, x, x, none, e, e,
                                                     text("q@b.it"), e, e, e, e);
         },
         R"({"idUtente": "x", "email": "x", "azienda": "x", "inizioTrasferta": "x",
             "fineTrasferta": "x", "trasfertaEstero": false, "quadroEmail": "q@b.it"})"},
        {"assenza oraria",
         [=] { return chiamaProcessaRichiestaAssenza(x, x, e, x, x, false, x, x, e); },
         R"({"idUtente": "x", "email": "x", "azienda": "x", "tipoAssenza": "x",
             "oraria": false, "dataInizio": "x", "dataFine": "x"})"},
        {"rivalutazione con motivo di 500 caratteri tra spazi",
         [=] {
             // 504 characters in all: two spaces, 500 letters, a line break and a space. The limit
             // is applied after trimming, so the call is accepted, and the trimmed text is what
             // gets sent.
             return chiamaRichiediRivalutazione(text("timbratura"), text("doc1"),
                                                text("  ") + motivo500 + text("\n "));
         },
         nullptr},
        {"approvazione trasferta con ruolo",
         [=] { return chiamaProcessaApprovazioneTrasferta(x, text("approva"), x, text("hr")); },
         R"({"trasfertaDocumentId": "x", "azione": "approva", "approvatoreEmail": "x",
             "ruolo": "hr"})"},
        {"inserimento con protocollo tra spazi",
         [=] {
             // The protocol number loses its surrounding spaces and is sent as "P-7". The absent
             // absence type and the empty note produce no entry.
             return chiamaInserimentoDirettoHR(text("ferie"), 1042, x, x, x, true, none, e,
                                               text("  P-7 "));
         },
         R"({"tipo": "ferie", "idUtente": 1042, "azienda": "x", "dataInizio": "x",
             "dataFine": "x", "oraria": true, "numeroProtocollo": "P-7"})"},
        {"inserimento con protocollo di soli spazi",
         [=] {
             // A blank protocol number is optional here and is simply left out. In
             // chiamaAggiornaProtocolloAssenza the same three spaces are refused, because there
             // the number is required.
             return chiamaInserimentoDirettoHR(text("assenza"), 1, x, x, x, false, text("malattia"),
                                               text("nota"), text("   "));
         },
         R"({"tipo": "assenza", "idUtente": 1, "azienda": "x", "dataInizio": "x",
             "dataFine": "x", "oraria": false, "tipoAssenza": "malattia", "note": "nota"})"},
        {"excel con le date vuote", [=] { return chiamaExportToExcel(e, e, none, e, e); },
         R"({"dataInizio": "", "dataFine": ""})"},
        {"modifica HR alle sette e cinque",
         [=] { return chiamaRegistraModificaHR(1042, text("Acme"), romeTime(2026, 3, 5, 7, 5)); },
         R"({"azione": "aggiunta_timbratura", "idUtente": 1042, "azienda": "Acme",
             "giorno": "2026-03-05T07:05:00.000", "orario": "07:05"})"},
        {"modifica assenza HR",
         [=] {
             // An empty absence type is sent as "" and not dropped, unlike the optional texts of
             // the request actions. The action does not refuse it either; only the document id is
             // checked in the refusal table.
             return chiamaModificaAssenzaHR(text("r1"), e, romeTime(2026, 3, 5, 9, 0),
                                            romeTime(2026, 3, 6, 18, 30));
         },
         R"({"richiestaDocumentId": "r1", "tipoAssenza": "", "dataInizio": "2026-03-05T09:00:00.000",
             "dataFine": "2026-03-06T18:30:00.000"})"},
        {"protocollo tra spazi", [=] { return chiamaAggiornaProtocolloAssenza(x, text(" 12 ")); },
         R"({"richiestaDocumentId": "x", "numeroProtocollo": "12"})"},
        {"allegato", [=] { return chiamaAllegaDocumentoAssenza(x, text("https://f/a.pdf"), e); },
         R"({"assenzaId": "x", "fileUrl": "https://f/a.pdf", "fileName": "", "titolo": ""})"},
        {"ricalcolo di prova",
         [=] {
             // The confirmation argument is left to its default and, like the empty user, does not
             // appear in the map. The flag does appear even though it is false, so the server is
             // told explicitly that this is a trial run.
             return chiamaRicalcolaComputoPeriodo(x, text("2026-03-01"), text("2026-03-31"), e,
                                                  false);
         },
         R"({"azienda": "x", "startDate": "2026-03-01", "endDate": "2026-03-31",
             "apply": false})"},
        {"rimuovi giorno di ferie",
         [=] { return chiamaRimuoviGiornoFerieHR(text("r9"), romeTime(2026, 3, 5, 23, 30)); },
         R"({"richiestaDocumentId": "r9", "giorno": "2026-03-05"})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fake->clearCalls();
        finish(row.action());
        ASSERT_EQ(fake->calls().size(), 1);
        // The reason is the only entry worth checking in the row without a map: it must be the 500
        // letters with nothing around them.
        if (row.args)
            EXPECT_EQ(fake->calls().first().args, json(row.args).toObject());
        else
            EXPECT_EQ(fake->calls().first().args.value(QStringLiteral("motivo")).toString(),
                      motivo500);
    }
}

// Steps the clock by hand to pin the waits: 500 ms before the first retry and 1000 ms before the
// second. The table test above only counts the attempts.
TEST_F(TypedActionsTest, TheHrChangeLogRetriesTwiceAfterItsWaits) {
    core::ScopedClock clock;
    const QString fn = QStringLiteral("registraModificaHR");
    // Two failures and one success are queued in the order the three attempts will use them.
    fake->answerOnce(fn, CallResult::failure(QStringLiteral("unavailable")));
    fake->answerOnce(fn, CallResult::failure(QStringLiteral("unavailable")));
    fake->answerOnce(fn, reply(R"({"altro": 1})"));

    // The task is not awaited yet. It has already started and made its first attempt, then stands
    // at the first wait until the clock moves.
    auto task = chiamaRegistraModificaHR(7, QStringLiteral("Acme"), romeTime(2026, 3, 5, 7, 5));
    // The end of the first wait triggers the second attempt, hence two calls.
    clock.advance(500ms);
    EXPECT_EQ(fake->calls().size(), 2);
    // One millisecond short of the second wait, so the count must not change. This fails if the
    // second wait were as short as the first.
    clock.advance(999ms);
    EXPECT_EQ(fake->calls().size(), 2);
    // Completes the 1000 ms. The third attempt gets the good reply and the task ends, 1500 ms
    // after it started.
    clock.advance(1ms);
    // Confirms that the clock steps alone were enough to finish the task, before its result is
    // taken.
    ASSERT_TRUE(task.isReady());
    // A task can only be moved, so it is handed over here and must not be used afterwards. The key
    // "altro" from the reply is absent, since this action copies nothing.
    EXPECT_EQ(finish(std::move(task)), (ResultMap{{QStringLiteral("success"), true}}));
}

// Covers the three actions whose results do not follow the plain pattern of "success" plus a fixed
// selection of keys.
TEST_F(TypedActionsTest, ResultParticulars) {
    const QString x = QStringLiteral("x");

    // The dry run passes every key on; a missing success comes last.
    fake->answerOnce(QStringLiteral("ricalcolaComputoPeriodo"),
                     reply(R"({"totale": 12, "utentiCoinvolti": 3})"));
    const ResultMap dryRun = finish(chiamaRicalcolaComputoPeriodo(x, x, x, none, false));
    EXPECT_EQ(dryRun, (ResultMap{{QStringLiteral("totale"), qint64(12)},
                                 {QStringLiteral("utentiCoinvolti"), qint64(3)},
                                 {QStringLiteral("success"), true}}));
    // The recalculation is journalled even when it is only a dry run. This is checked before the
    // other calls of the test, while the list can hold nothing else.
    EXPECT_EQ(journalled, QStringList{"ricalcolo_periodo"});

    // A missing "invariato" and one that is null must both turn into false, so callers can read it
    // as a plain boolean. "gruppo" is copied as it is in both cases.
    for (const char *answer : {R"({"gruppo": "g1"})", R"({"invariato": null, "gruppo": "g1"})"}) {
        fake->answerOnce(QStringLiteral("collegaAccountUtente"), reply(answer));
        EXPECT_EQ(finish(chiamaCollegaAccountUtente(x, x)),
                  (ResultMap{{QStringLiteral("success"), true},
                             {QStringLiteral("invariato"), false},
                             {QStringLiteral("gruppo"), QStringLiteral("g1")}}))
            << answer;
    }

    fake->answerOnce(QStringLiteral("rimuoviGiornoFerieHR"),
                     reply(R"({"esito": "diviso", "inizio": "a", "fine": "b"})"));
    // A successful removal returns a fixed set of eight keys, with null for those the reply lacks.
    // Here inizio2 and fine2 are null, as are error and errorCode, so the reader can ask for any
    // of them without testing for presence.
    EXPECT_EQ(finish(chiamaRimuoviGiornoFerieHR(x, romeTime(2026, 3, 5, 9, 0))),
              (ResultMap{{QStringLiteral("success"), true},
                         {QStringLiteral("error"), QVariant()},
                         {QStringLiteral("errorCode"), QVariant()},
                         {QStringLiteral("esito"), QStringLiteral("diviso")},
                         {QStringLiteral("inizio"), QStringLiteral("a")},
                         {QStringLiteral("fine"), QStringLiteral("b")},
                         {QStringLiteral("inizio2"), QVariant()},
                         {QStringLiteral("fine2"), QVariant()}}));
    fake->answerOnce(QStringLiteral("rimuoviGiornoFerieHR"),
                     CallResult::failure(QStringLiteral("not-found"), QStringLiteral("Nessuna")));
    // On failure the fixed set does not apply: only the usual three keys are returned, with none
    // of the date entries.
    EXPECT_EQ(finish(chiamaRimuoviGiornoFerieHR(x, romeTime(2026, 3, 5, 9, 0))),
              (ResultMap{{QStringLiteral("success"), false},
                         {QStringLiteral("error"), QStringLiteral("Nessuna")},
                         {QStringLiteral("errorCode"), QStringLiteral("not-found")}}));
}

// The action takes a moment but the server wants a day. The moment is converted to Rome time first
// and then cut to midnight; in the reverse order the second call below would give the wrong day.
TEST_F(TypedActionsTest, TheDayRecomputationSendsTheLocalMidnight) {
    fake->answer(QStringLiteral("calcolaTimeComputoGiornaliero"), reply(R"({"ok": true})"));
    // 17:45 on the 5th becomes 00:00 on the same day. The keys IdUtente and IdAzienda begin with a
    // capital letter for this function, unlike idUtente and azienda in the other maps.
    QCoro::waitFor(timeChiamaCFCalcoloTimeComputo(
        QStringLiteral("1042"), romeTime(2026, 3, 5, 17, 45), QStringLiteral("Acme")));
    // A moment late in the evening in UTC is already the next day in Rome.
    QCoro::waitFor(timeChiamaCFCalcoloTimeComputo(
        QStringLiteral("7"), QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC), QString()));

    ASSERT_EQ(fake->calls().size(), 2);
    EXPECT_EQ(fake->calls()[0].timeout, 60s);
    EXPECT_EQ(fake->calls()[0].args, json(R"({"IdUtente": "1042",
        "data": "2026-03-05T00:00:00.000", "IdAzienda": "Acme"})")
                                         .toObject());
    // 23:30 UTC on 5 March is 00:30 on the 6th in Rome, which is one hour ahead in early March, so
    // the day sent is the 6th.
    EXPECT_EQ(fake->calls()[1].args.value(QStringLiteral("data")).toString(),
              QStringLiteral("2026-03-06T00:00:00.000"));
}

// Feeds the opener results of various kinds and checks two things for each: what it returns, and
// whether an address was really passed on to be opened.
TEST_F(TypedActionsTest, TheExportOpenerOpensOnlyWebAddressesOfSuccessfulResults) {
    // Held here as well as by the code under test, so the test can read the recorded requests and
    // change the launch result later.
    auto opener = std::make_shared<desktop::FakeLinkOpener>();
    // Replaces the opener for the whole process, not just for this object, which is why the test
    // has to undo it at the end.
    setLinkOpener(opener);
    // Wraps a successful export result in a QVariant, the form in which scaricaFileExport receives
    // it. The address is a QVariant too, so that a row can pass a null.
    auto ok = [](QVariant url) {
        return QVariant::fromValue(
            ResultMap{{QStringLiteral("success"), true}, {QStringLiteral("url"), url}});
    };
    struct Row {
        const char *name;
        QVariant value;
        bool opened;
    };
    const std::vector<Row> rows{
        {"https", ok(QStringLiteral(" https://files.example.com/a.xlsx ")), true},
        {"http", ok(QStringLiteral("http://files.example.com/a.xlsx")), true},
        {"null in capitals", ok(QStringLiteral("  NULL ")), false},
        {"null value", ok(QVariant()), false},
        {"empty", ok(QStringLiteral("  ")), false},
        {"file scheme", ok(QStringLiteral("file:///etc/passwd")), false},
        {"no host", ok(QStringLiteral("https:///a.xlsx")), false},
        {"no scheme", ok(QStringLiteral("files.example.com/a.xlsx")), false},
        {"failure with url",
         QVariant::fromValue(ResultMap{{QStringLiteral("success"), false},
                                       {QStringLiteral("url"), QStringLiteral("https://a.it/x")}}),
         false},
        {"not a map", QVariant(QStringLiteral("https://a.it/x")), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Requests from earlier rows stay in the list, so each row is judged by the difference and
        // not by the total.
        const qsizetype before = opener->requested().size();
        EXPECT_EQ(QCoro::waitFor(scaricaFileExport(row.value)), row.opened);
        // A refused row must leave the count alone: returning false after having passed the
        // address on would still be wrong.
        EXPECT_EQ(opener->requested().size(), before + (row.opened ? 1 : 0));
    }
    // From here on the opener itself reports a failure. The address is valid, so the false below
    // can only come from that status being passed back.
    opener->setLaunchResult(core::Status::failure(QStringLiteral("unavailable")));
    EXPECT_FALSE(QCoro::waitFor(scaricaFileExport(ok(QStringLiteral("https://a.it/x")))));
    // Removes the fake so that tests run later in the same process do not find it still in place.
    // An ASSERT added above would skip this line when it fails.
    setLinkOpener(nullptr);
}

// Tests the check on its own, without the fixture, as it needs neither a server nor a journal. The
// action tests above rely on the same limits.
TEST(MotivoRivalutazioneTest, OneToFiveHundredCharactersAfterTrimming) {
    EXPECT_FALSE(motivoRivalutazioneValido(QString()));
    // Tab and line break count as white space just like the space, so nothing is left after
    // trimming and the reason is too short.
    EXPECT_FALSE(motivoRivalutazioneValido(QStringLiteral(" \t\n ")));
    EXPECT_TRUE(motivoRivalutazioneValido(QStringLiteral(" a ")));
    // 502 characters long but 500 after trimming, which shows that the length is measured on the
    // trimmed text.
    EXPECT_TRUE(motivoRivalutazioneValido(QStringLiteral("  ") + QString(500, QLatin1Char('a'))));
    EXPECT_FALSE(motivoRivalutazioneValido(QString(501, QLatin1Char('a'))));
}

} // namespace
} // namespace orv::test
