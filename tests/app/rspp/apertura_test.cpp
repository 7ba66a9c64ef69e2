/*
 * Checks how the server's answer to a request for a document link turns into either a URL or a
 * refusal with a code and a text. A coroutine flattens both outcomes into one string, so a table
 * of canned answers can be compared by plain equality. The first test installs a fake functions
 * client, replays the table through it and then inspects the recorded calls for arguments and
 * timeout. The second needs no client: it checks the text made from a stored exception.
 */
#include "custom_code/actions/action_services.h"
#include "platform/functions/fake_functions_client.h"
#include "rspp/apertura_documenti.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orv;
using orv::functions::CallResult;

namespace {

// The link, or the code and text of the refusal.
QCoro::Task<QString> esito(std::optional<QString> documento, std::optional<QString> proposta) {
    // Only EccezioneApertura becomes a string; an exception of another type is not caught here.
    try {
        const LinkDocumento l =
            co_await apriDocumentoRemoto(QStringLiteral("apri"), documento, proposta);
        co_return QStringLiteral("url ") + l.url;
    } catch (const EccezioneApertura &e) {
        co_return e.codice() + QStringLiteral(" | ") + e.testo();
    }
}

TEST(AperturaDocumentiTest, RisposteDelServer) {
    auto fake = std::make_shared<functions::FakeFunctionsClient>();
    setFunctionsClient(fake);
    struct Caso {
        const char *nome;
        CallResult risposta;
        QString atteso;
    };
    const QList<Caso> casi = {
        {"link", CallResult::success(QJsonObject{{"url", "https://x.example/f.pdf"}}),
         "url https://x.example/f.pdf"},
        {"senza_url", CallResult::success(QJsonObject{{"altro", 1}}),
         "internal | Il server non ha dato il link"},
        {"url_vuoto", CallResult::success(QJsonObject{{"url", ""}}),
         "internal | Il server non ha dato il link"},
        {"risposta_non_mappa", CallResult::success(QJsonValue()),
         "internal | Il server non ha dato il link"},
        {"errore_con_messaggio", CallResult::failure("permission-denied", "Non autorizzato"),
         "permission-denied | Non autorizzato"},
        {"errore_senza_messaggio", CallResult::failure("not-found"),
         "not-found | Impossibile aprire il file (not-found)"},
    };
    for (const Caso &c : casi) {
        fake->answer(QStringLiteral("apriDocumento"), c.risposta);
        EXPECT_EQ(test::run(esito(QStringLiteral("d1"), std::nullopt)), c.atteso) << c.nome;
    }
    // The ids asked for are the same in each case, so the first recorded call stands for the
    // table; propostaId was not given and must not appear as a key.
    const auto chiamata = fake->callsTo(QStringLiteral("apriDocumento")).first();
    EXPECT_EQ(chiamata.args, (QJsonObject{{"documentoId", "d1"}, {"azione", "apri"}}));
    EXPECT_EQ(chiamata.timeout, std::chrono::seconds(30));

    // Only the ids given are sent.
    fake->clearCalls();
    test::run(esito(std::nullopt, QStringLiteral("p7")));
    // The log was emptied above, so first() is this call and not one left by the table.
    EXPECT_EQ(fake->calls().first().args, (QJsonObject{{"propostaId", "p7"}, {"azione", "apri"}}));
    setFunctionsClient(nullptr);
}

TEST(AperturaDocumentiTest, MessaggioApertura) {
    // A refusal is shown by its text alone, without the code; the other exception gets a general
    // prefix before its what().
    EXPECT_EQ(messaggioApertura(std::make_exception_ptr(EccezioneApertura(
                  QStringLiteral("internal"), QStringLiteral("Il server non ha dato il link")))),
              QStringLiteral("Il server non ha dato il link"));
    EXPECT_EQ(messaggioApertura(std::make_exception_ptr(std::runtime_error("disco pieno"))),
              QStringLiteral("Impossibile aprire il file: disco pieno"));
}

} // namespace
