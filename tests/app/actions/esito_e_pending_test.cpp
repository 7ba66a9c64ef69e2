// The outcome message and the pending count with the icon badge.
#include "actions_fixture.h"
#include "backend/backend.h"
#include "custom_code/actions/conta_pending.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/icon_badge.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QImage>
#include <QWidget>

namespace orv::test {
namespace {

// Checks how the result map of a server call becomes the message shown on a page, and how the
// pending count drives the icon badge. Table rows hold a result and the text expected from it;
// they pass through testoEsitoCF directly, or through statoEsitoCF and then mostraEsitoCF, and
// both ways must read the same. The pending tests script the server's answers on the fake backend
// and look at what reached a fake badge. Badge, lifecycle, user reader and user record are set
// through global setters, so the fixture puts them back after each test.
ResultMap cfSuccess(const QVariantMap &data) {
    return ResultMap{{QStringLiteral("success"), true},
                     {QStringLiteral("data"), data},
                     {QStringLiteral("error"), QVariant()},
                     {QStringLiteral("errorCode"), QVariant()}};
}

// Also carries a null "errorDetails", a key the success map does not have. "data" is null here, so
// only the error keys can fill a placeholder.
ResultMap cfFailure(const QString &error, const QString &code) {
    return ResultMap{{QStringLiteral("success"), false},
                     {QStringLiteral("data"), QVariant()},
                     {QStringLiteral("error"), error},
                     {QStringLiteral("errorCode"), code},
                     {QStringLiteral("errorDetails"), QVariant()}};
}

// The flag picks one of two templates, then the keys of the same map fill its placeholders. An
// empty failure template falls back to "Errore: {error}", while an empty success template stays
// empty.
TEST(MostraEsitoCFTest, FillsThePlaceholdersOfTheChosenText) {
    struct Case {
        const char *name;
        QVariant result;
        const char *success;
        const char *failure;
        const char *expected;
    };
    // Wraps a ResultMap in a QVariant, so one column can also hold a plain QVariantMap, a text or
    // a null.
    const auto map = [](const ResultMap &m) { return QVariant::fromValue(m); };
    // A placeholder with no value becomes empty text: the refused row has "motivo" but no "error",
    // so "{motivo}{error}" gives just "fuori periodo". Only a real bool true counts as success;
    // the text "true" picks the failure template. Doubles keep their decimal, so 2.0 reads "2.0".
    // Substitution runs once: the "{azienda}" inside the company's own name is not replaced again.
    const std::vector<Case> cases{
        {"server failure, default text", map(cfFailure("Server giù", "unavailable")), "Fatto", "",
         "Errore: Server giù"},
        {"success with {error}", map(cfSuccess({})), "Fatto{error}!", "", "Fatto!"},
        {"refused by the server, motivo",
         map(ResultMap{{QStringLiteral("success"), false},
                       {QStringLiteral("motivo"), QStringLiteral("fuori periodo")}}),
         "Ok", "Comunicazione fallita: {motivo}{error}", "Comunicazione fallita: fuori periodo"},
        {"failure, error without motivo", map(cfFailure("Rete assente", "unavailable")), "Ok",
         "Comunicazione fallita: {motivo}{error}", "Comunicazione fallita: Rete assente"},
        {"number placeholder",
         map(ResultMap{{QStringLiteral("success"), true}, {QStringLiteral("creati"), 3}}),
         "Flusso Completato giorni aggiunti {creati}", "", "Flusso Completato giorni aggiunti 3"},
        {"flags, doubles, lists and maps",
         map(ResultMap{{QStringLiteral("success"), true},
                       {QStringLiteral("b"), false},
                       {QStringLiteral("d"), 2.0},
                       {QStringLiteral("l"), QVariantList{1, QStringLiteral("a")}},
                       {QStringLiteral("m"), QVariantMap{{QStringLiteral("k"), 1}}}}),
         "{b} {d} {l} {m}", "", "false 2.0 [1, a] {k: 1}"},
        {"plain QVariantMap",
         QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("totale"), 12}},
         "Ricalcolo completato: {totale} giorni ricalcolati", "Errore: {error}",
         "Ricalcolo completato: 12 giorni ricalcolati"},
        {"success is not a flag",
         map(ResultMap{{QStringLiteral("success"), QStringLiteral("true")}}), "Ok", "No", "No"},
        {"null result", QVariant(), "Ok {x}", "", "Errore: "},
        {"text result", QVariant(QStringLiteral("boh")), "Ok", "Fallito {error} {a_1}",
         "Fallito  "},
        {"empty success text", map(cfSuccess({})), "", "No", ""},
        {"a value holding braces is put in as it is",
         map(ResultMap{{QStringLiteral("success"), true},
                       {QStringLiteral("azienda"), QStringLiteral("Acme {nord} {azienda}")}}),
         "Creata {azienda}{error}", "", "Creata Acme {nord} {azienda}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The literals hold accented letters, so both templates and the expected text are decoded
        // as UTF-8.
        EXPECT_EQ(
            testoEsitoCF(c.result, QString::fromUtf8(c.success), QString::fromUtf8(c.failure)),
            QString::fromUtf8(c.expected));
    }
}

// A status keeps only a code and a message, yet the text built from it must equal the text built
// from the whole map.
TEST(MostraEsitoCFTest, AStatusKeepsTheCodeAndTextOfAFailedCallAndReadsLikeTheResult) {
    struct Case {
        const char *name;
        ResultMap result;
        bool ok;
        const char *code;
        const char *message;
    };
    // Values that are not text are written out as text: error 42 becomes "42" and the list {1}
    // becomes "[1]". A null or absent error or code becomes an empty string. An empty map counts
    // as a failure, because no success flag is there.
    const std::vector<Case> cases{
        {"success", cfSuccess({}), true, "", ""},
        {"server failure", cfFailure("Negato", "permission-denied"), false, "permission-denied",
         "Negato"},
        {"failure without error or code", ResultMap{{QStringLiteral("success"), false}}, false, "",
         ""},
        {"null error",
         ResultMap{{QStringLiteral("success"), false},
                   {QStringLiteral("error"), QVariant()},
                   {QStringLiteral("errorCode"), QStringLiteral("internal")}},
         false, "internal", ""},
        {"error that is not text",
         ResultMap{{QStringLiteral("success"), false},
                   {QStringLiteral("error"), 42},
                   {QStringLiteral("errorCode"), QVariantList{1}}},
         false, "[1]", "42"},
        {"success that is not a flag", ResultMap{{QStringLiteral("success"), QStringLiteral("si")}},
         false, "", ""},
        {"empty result", ResultMap(), false, "", ""},
    };
    const QString successo = QStringLiteral("Fatto");
    // Uses both parts of the failure, so losing either one shows: the "Negato" row reads "Errore:
    // Negato (permission-denied)".
    const QString errore = QStringLiteral("Errore: {error} ({errorCode})");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const core::Status stato = statoEsitoCF(c.result);
        ASSERT_EQ(stato.ok(), c.ok);
        // Code and message are compared for failed rows only; the success row's empty strings are
        // just fillers.
        if (!c.ok) {
            EXPECT_EQ(stato.error().code, QString::fromUtf8(c.code));
            EXPECT_EQ(stato.error().message, QString::fromUtf8(c.message));
        }
        // A new page for each row, so a message left by the row before cannot satisfy the check.
        QWidget page;
        page.resize(600, 400);
        page.show();
        mostraEsitoCF(&page, stato, successo, errore);
        EXPECT_EQ(ui::currentMessage(&page),
                  testoEsitoCF(QVariant::fromValue(c.result), successo, errore));
    }
}

// The colour painted in the middle of the message's left margin.
QColor messageBackground(QWidget *page) {
    QWidget *bar = ui::currentMessageWidget(page);
    // The invalid colour makes a missing message fail the comparison instead of crashing on a null
    // pointer.
    if (!bar)
        return QColor();
    const QImage image = bar->grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

TEST(MostraEsitoCFTest, ShowsOchreForSuccessAndRedForFailure) {
    // Installed before the first message, so that moving this clock forward can end the message
    // without a real wait.
    core::ScopedClock clock;
    QWidget page;
    page.resize(600, 400);
    page.show();
    const LightModeTheme theme;

    mostraEsitoCF(&page,
                  ResultMap{{QStringLiteral("success"), true}, {QStringLiteral("totale"), 4}},
                  QStringLiteral("Fatti {totale}"), QString());
    EXPECT_EQ(ui::currentMessage(&page), QStringLiteral("Fatti 4"));
    EXPECT_EQ(messageBackground(&page), theme.gialloOcraV2());

    // Shown while the first message is still up: the page must report the new text and colour, not
    // the old ones.
    mostraEsitoCF(&page, cfFailure(QStringLiteral("Negato"), QStringLiteral("permission-denied")),
                  QStringLiteral("Fatto"), QString());
    EXPECT_EQ(ui::currentMessage(&page), QStringLiteral("Errore: Negato"));
    EXPECT_EQ(messageBackground(&page), theme.redErrorV2());

    // A null result is a failure too, so the success text is not used.
    mostraEsitoCF(&page, QVariant(), QStringLiteral("Fatto"), QString());
    EXPECT_EQ(messageBackground(&page), theme.redErrorV2());

    clock.advance(std::chrono::milliseconds(4000));
    // Widgets released with deleteLater go away only when this event is delivered, and no event
    // loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::currentMessage(&page), QString());
}

class ContaPendingTest : public ActionsTest {
protected:
    // The observer is registered once and outlives a single call, so the registration is reset
    // before the new lifecycle is installed.
    void SetUp() override {
        ActionsTest::SetUp();
        detail::resetBadgeIconaSyncForTests();
        setIconBadge(badge);
        setAppLifecycle(lifecycle);
    }
    // Clears the email reader and the user record as well, although only some tests set them;
    // otherwise a later test would start signed in.
    void TearDown() override {
        detail::resetBadgeIconaSyncForTests();
        setIconBadge(nullptr);
        setAppLifecycle(nullptr);
        setCurrentUserEmailReader({});
        setCurrentUserRecord(std::nullopt);
        ActionsTest::TearDown();
    }

    // Runs the task to its end with a fixed email and company, the same two values the argument
    // check expects.
    int count(const char *tipo) {
        return finish(contaPendingPerTipo(QString::fromLatin1(tipo), QStringLiteral("m@acme.it"),
                                          QStringLiteral("Acme")));
    }

    // Built anew for each test, so the list of counts starts empty.
    std::shared_ptr<desktop::FakeIconBadge> badge = std::make_shared<desktop::FakeIconBadge>();
    std::shared_ptr<desktop::FakeAppLifecycle> lifecycle =
        std::make_shared<desktop::FakeAppLifecycle>();
};

TEST_F(ContaPendingTest, ReadsTheCountAndSetsTheBadgeOnlyForTheTotal) {
    struct Case {
        const char *tipo;
        CallResult answer;
        int expected;
        // The whole history of the badge up to this row, not just what the row adds.
        QList<int> badgeAfter;
    };
    // The count is cut to a whole number, so 4.9 gives 4. Text, a missing key, a bare number or a
    // failed call give 0 and leave the badge alone, while a real count of 0 is written to it. The
    // returned 0 alone does not tell these apart; the badge history does.
    const std::vector<Case> cases{
        {"ferie", reply(R"({"count": 2})"), 2, {}},
        {"totale", reply(R"({"count": 4})"), 4, {4}},
        {"totale", reply(R"({"count": 4.9})"), 4, {4, 4}},
        {"totale", reply(R"({"count": "7"})"), 0, {4, 4}},
        {"totale", reply(R"({"altro": 1})"), 0, {4, 4}},
        {"totale", reply("5"), 0, {4, 4}},
        {"totale", CallResult::failure(QStringLiteral("unavailable")), 0, {4, 4}},
        {"totale", CallResult::failure(QStringLiteral("permission-denied")), 0, {4, 4}},
        {"totale", reply(R"({"count": 0})"), 0, {4, 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        // Without this the calls of earlier rows would add up and the check for exactly one call
        // would fail.
        fake->clearCalls();
        fake->answerOnce(QStringLiteral("contaPendingPerTipo"), c.answer);
        EXPECT_EQ(count(c.tipo), c.expected);
        ASSERT_EQ(fake->calls().size(), 1);
        EXPECT_EQ(fake->calls().first().timeout, 30s);
        EXPECT_EQ(fake->calls().first().args,
                  (QJsonObject{{QStringLiteral("tipo"), QString::fromLatin1(c.tipo)},
                               {QStringLiteral("email"), QStringLiteral("m@acme.it")},
                               {QStringLiteral("azienda"), QStringLiteral("Acme")}}));
        EXPECT_EQ(badge->counts(), c.badgeAfter);
    }
}

// The count is still returned when the badge reports no support; only the badge step is skipped.
TEST_F(ContaPendingTest, WithoutBadgeSupportNothingIsSet) {
    auto unsupported = std::make_shared<desktop::FakeIconBadge>(false);
    setIconBadge(unsupported);
    fake->answer(QStringLiteral("contaPendingPerTipo"), reply(R"({"count": 3})"));
    EXPECT_EQ(count("totale"), 3);
    EXPECT_TRUE(unsupported->counts().isEmpty());
}

TEST_F(ContaPendingTest, PauseAndResumeRecountOnceTheFirstTotalArrived) {
    fake->answer(QStringLiteral("contaPendingPerTipo"), reply(R"({"count": 6})"));
    setCurrentUserRecord(
        UsersRecord(db::DocumentReference(QStringLiteral("users/u1")),
                    QVariantMap{{QStringLiteral("azienda"), QStringLiteral("Acme")}}));
    setCurrentUserEmailReader([] { return QStringLiteral("m@acme.it"); });

    // Before any total nothing listens to the lifecycle.
    lifecycle->setState(desktop::LifecycleState::Paused);
    lifecycle->setState(desktop::LifecycleState::Resumed);
    EXPECT_TRUE(fake->calls().isEmpty());

    // A partial count must not register the observer; only a total does.
    count("ferie");
    EXPECT_FALSE(detail::badgeIconaSyncRegistered());
    count("totale");
    count("totale");
    EXPECT_TRUE(detail::badgeIconaSyncRegistered());
    fake->clearCalls();

    lifecycle->setState(desktop::LifecycleState::Paused);
    QCoreApplication::processEvents();
    ASSERT_EQ(fake->calls().size(), 1); // one observer, however many totals
    EXPECT_EQ(fake->calls().first().args.value(QStringLiteral("tipo")).toString(),
              QStringLiteral("totale"));
    // These two changes together add a single recount, taking the calls from 1 to 2.
    lifecycle->setState(desktop::LifecycleState::Inactive);
    lifecycle->setState(desktop::LifecycleState::Resumed);
    EXPECT_EQ(fake->calls().size(), 2);
    EXPECT_EQ(badge->counts().last(), 6);
}

TEST_F(ContaPendingTest, ResumingWithoutAUserOrACompanyCallsNothing) {
    fake->answer(QStringLiteral("contaPendingPerTipo"), reply(R"({"count": 1})"));
    // Registers the observer first; without it the empty call list below would prove nothing.
    count("totale");
    fake->clearCalls();

    lifecycle->setState(desktop::LifecycleState::Resumed); // signed out
    setCurrentUserEmailReader([] { return QStringLiteral("m@acme.it"); });
    // A record without a company.
    setCurrentUserRecord(UsersRecord(db::DocumentReference(QStringLiteral("users/u1")), {}));
    // Now there is an email but no company, and the recount needs both.
    lifecycle->setState(desktop::LifecycleState::Paused);
    EXPECT_TRUE(fake->calls().isEmpty());
}

} // namespace
} // namespace orv::test
