/*
 * Runs the assistant's send action case by case against a temporary embedded database and a fake
 * functions client, with a manually advanced clock. A table pairs account data, message and server
 * answer with the expected outcome and the exact arguments and timeout of the call. The fixture
 * installs the database and the client as the ones the action finds, the test adds the user's
 * record and signs in, then steps the clock until the send ends. Two plain tests at the end check
 * session ids and the result and context types without any of that setup.
 */
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/invia_messaggio_sibe.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "platform/functions/fake_functions_client.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using functions::CallResult;

// One send: the signed-in user's record (none: nobody signed in), what is
// sent, the server's answer, and what must come back.
struct Caso {
    // Shown by PrintTo in failure output and turned into the suffix of the test's name, so it must
    // stay distinct from the others once punctuation becomes underscores.
    const char *nome;
    std::optional<QVariantMap> record;
    QString messaggio;
    std::optional<ContestoSibe> contesto;
    CallResult risposta;
    // How long the fake holds back its answer on the manual clock. The cases with 90 s place it
    // between the two timeouts, 60 s and 120 s.
    std::chrono::milliseconds ritardo{0};
    bool errore = false;
    QString testo;
    // The arguments the server receives; empty: no call at all.
    QJsonObject argomenti;
    // The timeout the call is expected to carry, compared just when `argomenti` is not empty.
    std::chrono::milliseconds timeout{0};
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as Caso.
void PrintTo(const Caso &c, std::ostream *os) {
    *os << c.nome;
}

// The text expected when the failure brings no usable message of its own: a blank server message,
// or an answer of the wrong shape.
const QString kDefault = QStringLiteral("Non sono riuscito a contattare Sibe. Riprova fra poco.");

// The two flags are inserted last, so they replace entries of the same name in `altri`. Cases that
// need a flag missing or false build their map by hand.
QVariantMap abilitato(QVariantMap altri = {}) {
    altri.insert(QStringLiteral("puoUsareSibe"), true);
    altri.insert(QStringLiteral("consensoSibe"), true);
    return altri;
}

// Wraps the text in an array and takes element 0, because a JSON document is built around an
// object or an array: `"testo"` is parsed as `["testo"]` and comes back as a bare string value.
CallResult ok(const char *json) {
    return CallResult::success(QJsonDocument::fromJson(QByteArray("[") + json + "]")[0]);
}

// The user and session ids must match the uid and session id used in the test body. A user without
// a company is expected to send `idAzienda` as an empty string, not to leave the key out.
QJsonObject args(const QString &azienda, const QString &messaggio, QJsonObject altro = {}) {
    altro.insert(QStringLiteral("idAzienda"), azienda);
    altro.insert(QStringLiteral("idUtente"), QStringLiteral("uid-1"));
    altro.insert(QStringLiteral("sessionId"), QStringLiteral("session-1-x"));
    altro.insert(QStringLiteral("messaggio"), messaggio);
    return altro;
}

std::vector<Caso> casi() {
    const QVariantMap acme = abilitato({{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    const ContestoSibe doc{QStringLiteral("documento"), QStringLiteral("doc-7")};
    // Passed to args() as the extra entries, so the context is expected as a nested object beside
    // the four usual keys.
    const QJsonObject contesto{
        {QStringLiteral("contesto"),
         QJsonObject{{QStringLiteral("tipo"), "documento"}, {QStringLiteral("id"), "doc-7"}}}};
    // Values follow the field order of Caso. Rows that stop after the text leave `argomenti`
    // empty, which makes the test demand that no call was made. The same 90 s delay appears twice:
    // with a context the limit is 120 s and the answer arrives, without one the limit is 60 s and
    // the send ends in "Tempo scaduto". The administrator's level is written with a leading blank
    // and must still count.
    return {
        // Checked before the account, so before any read.
        {"messaggio vuoto: niente letture ne chiamate", std::nullopt, QStringLiteral("  \n "),
         std::nullopt, ok(R"({"risposta":"x"})"), 0ms, true,
         QStringLiteral("Scrivi un messaggio prima di inviare.")},
        {"nessun account", std::nullopt, QStringLiteral("ciao"), std::nullopt,
         ok(R"({"risposta":"x"})"), 0ms, true,
         QStringLiteral("Sessione scaduta: rientra nell'app.")},
        {"senza azienda, spazi conservati", abilitato(), QStringLiteral("  ferie?  "), std::nullopt,
         ok(R"({"risposta":"**Sì**"})"), 0ms, false, QStringLiteral("**Sì**"),
         args(QString(), QStringLiteral("  ferie?  ")), 60s},
        {"con contesto: 120 s e la mappa", acme, QStringLiteral("cosa manca?"), doc,
         ok(R"({"risposta":"Niente"})"), 90s, false, QStringLiteral("Niente"),
         args(QStringLiteral("Acme"), QStringLiteral("cosa manca?"), contesto), 120s},
        {"senza contesto scade a 60 s", acme, QStringLiteral("ciao"), std::nullopt,
         ok(R"({"risposta":"tardi"})"), 90s, true, QStringLiteral("Tempo scaduto"),
         args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"risposta vuota", acme, QStringLiteral("ciao"), std::nullopt, ok(R"({"risposta":""})"),
         0ms, true, QStringLiteral("Sibe non ha risposto. Riprova."),
         args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"risposta mancante", acme, QStringLiteral("ciao"), std::nullopt, ok(R"({"altro":1})"), 0ms,
         true, QStringLiteral("Sibe non ha risposto. Riprova."),
         args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"risposta che non e una mappa", acme, QStringLiteral("ciao"), std::nullopt,
         ok(R"("testo")"), 0ms, true, kDefault,
         args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"risposta non testo", acme, QStringLiteral("ciao"), std::nullopt, ok(R"({"risposta":5})"),
         0ms, true, kDefault, args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"errore del server con messaggio", acme, QStringLiteral("ciao"), std::nullopt,
         CallResult::failure(QStringLiteral("resource-exhausted"), QStringLiteral("Quota finita")),
         0ms, true, QStringLiteral("Quota finita"),
         args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"errore del server con messaggio vuoto", acme, QStringLiteral("ciao"), std::nullopt,
         CallResult::failure(QStringLiteral("internal"), QStringLiteral("   ")), 0ms, true,
         kDefault, args(QStringLiteral("Acme"), QStringLiteral("ciao")), 60s},
        {"senza permesso: niente chiamata", QVariantMap{{QStringLiteral("consensoSibe"), true}},
         QStringLiteral("ciao"), std::nullopt, ok(R"({"risposta":"x"})"), 0ms, true,
         QStringLiteral("Sibe non è attiva per il tuo account.")},
        {"amministratore senza puoUsareSibe",
         QVariantMap{{QStringLiteral("consensoSibe"), true},
                     {QStringLiteral("livelloGestione"), QStringLiteral(" Amministratore")}},
         QStringLiteral("ciao"), std::nullopt, ok(R"({"risposta":"x"})"), 0ms, false,
         QStringLiteral("x"), args(QString(), QStringLiteral("ciao")), 60s},
        {"senza consenso: niente chiamata",
         QVariantMap{{QStringLiteral("puoUsareSibe"), true},
                     {QStringLiteral("consensoSibe"), false}},
         QStringLiteral("ciao"), std::nullopt, ok(R"({"risposta":"x"})"), 0ms, true,
         QStringLiteral("Prima accetta l'informativa di Sibe.")},
    };
}

class InviaMessaggioSibe : public ::testing::TestWithParam<Caso> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the body can rely on an open
    // database. The file lives in a new temporary directory for each case, which keeps records
    // from leaking between cases.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        auto aperto = db::openEmbeddedDatabase(m_dir.filePath(QStringLiteral("t.sqlite")), {});
        ASSERT_TRUE(aperto.ok());
        m_db = aperto.value();
        setFirestore(m_db);
        setFunctionsClient(m_fake);
    }
    // The user, client and database are set through free functions and would outlast the fixture,
    // so they are reset before its members are destroyed.
    void TearDown() override {
        setCurrentUser(nullptr);
        setFunctionsClient(nullptr);
        setFirestore(nullptr);
    }
    // Runs the send to its end, moving the manual clock while it waits.
    EsitoSibe esegui(QCoro::Task<EsitoSibe> task) {
        // At most 2000 steps of 100 ms, which is 200 s of manual time and so beyond both the 120 s
        // timeout and the 90 s delay. The bound keeps this loop from spinning forever on a send
        // that does not end.
        for (int i = 0; i < 2000 && !task.isReady(); ++i) {
            QCoreApplication::processEvents();
            // Time moves just when pending events did not finish the task, so a send that needs no
            // waiting ends without the clock reaching a timeout.
            if (!task.isReady())
                m_clock.advance(100ms);
        }
        return QCoro::waitFor(std::move(task));
    }

    // Members are destroyed in reverse order, so the clock outlives the others, and the directory
    // is removed after this fixture's database pointer is released.
    core::ScopedClock m_clock;
    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> m_db;
    std::shared_ptr<functions::FakeFunctionsClient> m_fake =
        std::make_shared<functions::FakeFunctionsClient>();
};

TEST_P(InviaMessaggioSibe, SeguendoIPassiNellOrdine) {
    const Caso &c = GetParam();
    // Without a record nothing is written and nobody is signed in, which is the state the "nessun
    // account" case needs.
    if (c.record) {
        QVariantMap campi = *c.record;
        // The write is waited for before the send starts, so the action finds the complete record.
        QCoro::waitFor(
            m_db->set(db::DocumentReference(QStringLiteral("users/uid-1")), mapToFirestore(campi)));
        auth::AuthUser account;
        account.uid = QStringLiteral("uid-1");
        setCurrentUser(std::make_shared<OrvantoFirebaseUser>(account));
    }
    // The answer is prepared even for cases that expect no call, so an empty call list shows that
    // the send stopped by itself.
    m_fake->answer(QStringLiteral("chatSibe"), c.risposta, c.ritardo);

    const EsitoSibe esito =
        esegui(inviaMessaggioSibe(c.messaggio, QStringLiteral("session-1-x"), c.contesto));

    EXPECT_EQ(esito.errore(), c.errore);
    EXPECT_EQ(esito.testo(), c.testo);
    const QList<functions::FakeFunctionsClient::Call> chiamate = m_fake->calls();
    if (c.argomenti.isEmpty()) {
        EXPECT_TRUE(chiamate.isEmpty());
        return;
    }
    // Fatal on purpose: the lines below index the first call.
    ASSERT_EQ(chiamate.size(), 1);
    EXPECT_EQ(chiamate[0].name, QStringLiteral("chatSibe"));
    EXPECT_EQ(chiamate[0].args, c.argomenti)
        << QJsonDocument(chiamate[0].args).toJson().toStdString();
    EXPECT_EQ(chiamate[0].timeout, c.timeout);
}

INSTANTIATE_TEST_SUITE_P(Casi, InviaMessaggioSibe, ::testing::ValuesIn(casi()),
                         [](const ::testing::TestParamInfo<Caso> &info) {
                             // GoogleTest accepts letters, digits and underscores in these names.
                             // "con contesto: 120 s e la mappa" becomes
                             // "con_contesto_120_s_e_la_mappa", since a whole run of other
                             // characters gives one underscore.
                             QString nome = QString::fromUtf8(info.param.nome);
                             nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                          QStringLiteral("_"));
                             return nome.toStdString();
                         });

TEST(SibeGeneraSessionId, MillisecondiEUnUuidCasuale) {
    // The clock is fixed, so both ids carry the same milliseconds and the difference checked at
    // the end has to come from the random part.
    const core::ScopedClock orologio(QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC));
    const QString a = sibeGeneraSessionId();
    const QString b = sibeGeneraSessionId();
    // The fixed 4 and the [89ab] are the version and variant digits of a random UUID.
    const QRegularExpression forma(QStringLiteral("^session-1767225600123-[0-9a-f]{8}-[0-9a-f]{4}-"
                                                  "4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(forma.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(forma.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

// A reply keeps its text untouched, even when empty or padded, while an error whose text is blank
// falls back to the default message.
TEST(EsitoSibe, CostruttoriEContesto) {
    EXPECT_FALSE(EsitoSibe::risposta(QString()).errore());
    EXPECT_EQ(EsitoSibe::risposta(QStringLiteral(" x ")).testo(), QStringLiteral(" x "));
    EXPECT_TRUE(EsitoSibe::errore(QStringLiteral("\t")).errore());
    EXPECT_EQ(EsitoSibe::errore(QStringLiteral("\t")).testo(), kDefault);
    EXPECT_EQ(EsitoSibe::errore(QStringLiteral("No")).testo(), QStringLiteral("No"));
    const QMap<QString, QString> mappa =
        ContestoSibe{QStringLiteral("proposta"), QStringLiteral("p1")}.aMappa();
    EXPECT_EQ(mappa, (QMap<QString, QString>{{QStringLiteral("tipo"), QStringLiteral("proposta")},
                                             {QStringLiteral("id"), QStringLiteral("p1")}}));
}

} // namespace
} // namespace orv::test
