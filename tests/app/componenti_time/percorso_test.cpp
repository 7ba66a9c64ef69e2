/*
 * Walks one leave request through the running program: start-up, login, the time home page, the
 * requests page, the sheet and the scripted answer to its call. The inherited helpers press and
 * wait, and the test checks the page name between steps, so a failure points to the step that
 * broke. It ends by checking that the sheet and its overlay are gone and the requests page shows
 * again.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QImage>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class PercorsoFogliTest : public FogliRichiestaTest {};

// The real start-up, a sign-in through the login page, the time home page's
// "Richieste", and a leave request from there, the sheet opened over the
// requests page as that page opens it.
TEST_F(PercorsoFogliTest, LeaveRequestFromTheRequestsPage) {
    const QString ferie = QStringLiteral("processaRichiestaFerie");
    rispondi(ferie, [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}, {"message", "Richiesta registrata"}});
    });
    scrivi(QStringLiteral("liste/acme"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    account(QStringLiteral("anna@example.com"), dipendente());
    avviaProgramma();
    ASSERT_EQ(paginaMostrata(), QStringLiteral("orv::UtenteLoginWidget"));
    accediDalLogin(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return visibile(QStringLiteral("home_richieste")); }, 5000));
    premi(QStringLiteral("home_richieste"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));

    apri(new TimeBSheetRichiediFerieV2Widget);
    giorno(QStringLiteral("periodo_scegli_inizio"), QDate(2026, 2, 2));
    giorno(QStringLiteral("periodo_scegli_fine"), QDate(2026, 2, 3));
    // Both end days count: 2 to 3 February is 2 days, not 1.
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), QStringLiteral("2 giorni"));
    premi(QStringLiteral("foglio_invia"));

    const Chiamata c = unicaChiamata(ferie);
    // A whole day is sent as its midnight, with the time part kept in the text.
    EXPECT_EQ(c.args.value("inizioFerie").toString(), QStringLiteral("2026-02-02 00:00:00.000"));
    EXPECT_EQ(c.args.value("fineFerie").toString(), QStringLiteral("2026-02-03 00:00:00.000"));
    EXPECT_EQ(c.args.value("referenteEmail").toString(), QStringLiteral("capo@example.com"));
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    QWidget *barra = ui::currentMessageWidget(m_app);
    ASSERT_TRUE(barra);
    // The colour is compared exactly at the fifth pixel from the left, halfway down, so restyling
    // the left edge of the bar breaks this check.
    EXPECT_EQ(barra->grab().toImage().pixelColor(4, barra->height() / 2), QColor(0xFE, 0xBC, 0x2E));
    salvaPng(QStringLiteral("percorso_ferie_inviata"));

    EXPECT_FALSE(foglioAperto());
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty());
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::TimeCalendarioV2Widget"));
}

} // namespace
} // namespace orv::test
