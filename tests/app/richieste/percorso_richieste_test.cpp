/*
 * Walks one signed-in employee through the requests page by driving the real widgets: login, home
 * page, page of requests, the request sheets, sending a leave, searching and withdrawing. Answers
 * of the remote functions, documents and the account are set up first, then the program is started
 * and used only through clicks and typed text. The steps share one running program and build on
 * each other: the search relies on the two seeded requests, and the withdrawal acts on the row the
 * search has left. Waits for page, overlay and message changes go through the fixture's polling
 * helper.
 */
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tests/app/support/pagina_test.h"
#include "time_utenti/richieste/time_tutte_le_richieste_widget.h"

#include <QLabel>
#include <QTest>

namespace orv::test {
namespace {

// Adds polling and two readers of the visible state to the page fixture. The readers give an empty
// string when what they look for is not there, so they can be polled while the page is still
// building.
class PercorsoRichiesteTest : public PaginaTest {
protected:
    // Runs the event loop until the condition holds or 5 seconds pass. settle() is called in both
    // cases, so a failed wait also leaves the page settled before the caller looks at it.
    bool attendi(const std::function<bool()> &condizione) {
        const bool ok = QTest::qWaitFor(condizione, 5000);
        settle();
        return ok;
    }
    // Gives the class name of the open overlay's content, and an empty string both with no overlay
    // and with two or more. Comparing it with a sheet's name therefore also proves that exactly
    // one overlay is open.
    QString contenutoAperto() const {
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        return aperti.size() == 1
                   ? QString::fromLatin1(aperti.first()->content()->metaObject()->className())
                   : QString();
    }
    QString schedaInCorso() const {
        QWidget *l = trova(QStringLiteral("linguetta_zero"));
        return l ? l->findChild<QLabel *>(QStringLiteral("linguetta_testo"))->text() : QString();
    }
};

// The real start-up: sign-in through the login page, the home page's
// "Richieste", the five sheets, a leave sent, a search, a withdrawal.
TEST_F(PercorsoRichiesteTest, FromLoginToTheRequestsPage) {
    rispondi(QStringLiteral("processaRichiestaFerie"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}, {"message", "Richiesta registrata"}});
    });
    rispondi(QStringLiteral("eliminaRichiestaPendente"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}});
    });
    const QDateTime aggiornata(QDate(2026, 1, 10), QTime(9, 0), core::romeTimeZone());
    // f1 and p1 differ only in tipoRichiesta, "ferie" against "permesso". That gives "In Corso 2"
    // before the search and "In Corso 1" once "ferie" is typed.
    scrivi(QStringLiteral("tutteLeRichieste/f1"),
           {{QStringLiteral("IdUtente"), 57},
            {QStringLiteral("azienda"), QStringLiteral("Acme")},
            {QStringLiteral("statoRichiesta"), QStringLiteral("zero")},
            {QStringLiteral("tipoRichiesta"), QStringLiteral("ferie")},
            {QStringLiteral("dataAggiornamento"), aggiornata}});
    scrivi(QStringLiteral("tutteLeRichieste/p1"),
           {{QStringLiteral("IdUtente"), 57},
            {QStringLiteral("azienda"), QStringLiteral("Acme")},
            {QStringLiteral("statoRichiesta"), QStringLiteral("zero")},
            {QStringLiteral("tipoRichiesta"), QStringLiteral("permesso")},
            {QStringLiteral("dataAggiornamento"), aggiornata}});
    scrivi(QStringLiteral("liste/acme"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // numeroID 57 and azienda "Acme" repeat the values in the two requests, which ties them to
    // this account.
    account(QStringLiteral("anna@example.com"),
            {{QStringLiteral("numeroID"), 57},
             {QStringLiteral("name"), QStringLiteral("Anna")},
             {QStringLiteral("surname"), QStringLiteral("Rossi")},
             {QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("grado"), 1},
             {QStringLiteral("superiore"), QStringLiteral("Carla Capo")},
             {QStringLiteral("superioreEmail"), QStringLiteral("capo@example.com")},
             {QStringLiteral("privacy"), true}});
    avviaProgramma();
    accediDalLogin(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("home_richieste")) != nullptr; }));
    clicca(QStringLiteral("home_richieste"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
    ASSERT_TRUE(attendi([this] { return schedaInCorso() == QLatin1String("In Corso 2"); }));

    const std::pair<const char *, const char *> azioni[] = {
        {"azione_ferie", "orv::TimeBSheetRichiediFerieV2Widget"},
        {"azione_permesso", "orv::TimeBSheetRichiediPermessoV2Widget"},
        {"azione_timbratura", "orv::TimeBSRichiediTimbraturaV2Widget"},
        {"azione_assenza", "orv::TimeBSheetRichiediAssenzaGiustificataWidget"},
        {"azione_trasferta", "orv::TimeBSheetRichiediTrasfertaV2Widget"},
    };
    // Each sheet must be gone before the next click, because contenutoAperto() returns an empty
    // string while two overlays are open.
    for (const auto &[azione, foglio] : azioni) {
        clicca(QString::fromLatin1(azione));
        EXPECT_EQ(contenutoAperto(), QLatin1String(foglio)) << azione;
        clicca(QStringLiteral("foglio_chiudi"));
        EXPECT_TRUE(attendi([this] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }))
            << azione;
    }

    clicca(QStringLiteral("azione_ferie"));
    // The days come from the program's own clock and lie 7 and 8 days ahead, so the period is in
    // the future whatever day the test runs.
    const QDate oggi = core::clock().now().date();
    clicca(QStringLiteral("periodo_scegli_inizio"));
    scegliData(oggi.addDays(7));
    clicca(QStringLiteral("periodo_scegli_fine"));
    scegliData(oggi.addDays(8));
    clicca(QStringLiteral("foglio_invia"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(chiamate(QStringLiteral("processaRichiestaFerie")).size(), 1);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_TRUE(attendi([this] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::TimeCalendarioV2Widget"));

    clicca(QStringLiteral("richieste_cerca"));
    digita(QStringLiteral("cerca_testo"), QStringLiteral("ferie"));
    EXPECT_EQ(schedaInCorso(), QStringLiteral("In Corso 1"));
    EXPECT_TRUE(trova(QStringLiteral("riga-f1")));
    EXPECT_FALSE(trova(QStringLiteral("riga-p1")));
    salvaPng(QStringLiteral("percorso_richieste_ricerca"));

    // Clears the message left by sending the leave. Otherwise the wait for a non-empty message
    // below could end at once on the old text.
    ui::hideCurrentMessage(m_app);
    // The bin is looked up inside the row of f1, so the click cannot land on another row's bin.
    QWidget *cestino =
        trova(QStringLiteral("riga-f1"))->findChild<QWidget *>(QStringLiteral("riga_cestino"));
    ASSERT_TRUE(cestino);
    QTest::mouseClick(cestino, Qt::LeftButton);
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta cancellata correttamente"));
    const QList<Chiamata> eliminate = chiamate(QStringLiteral("eliminaRichiestaPendente"));
    ASSERT_EQ(eliminate.size(), 1);
    EXPECT_EQ(eliminate[0].args.value("tutteLeRichiesteDocId").toString(), QStringLiteral("f1"));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty());
}

} // namespace
} // namespace orv::test
