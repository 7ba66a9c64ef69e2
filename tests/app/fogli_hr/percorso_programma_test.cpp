/*
 * Runs one complete path through the program: login, home page, HR clock-in page, then a clock-in
 * added from its sheet. It checks that the result reaches the day's document, the Timbrature
 * collection and the function registraModificaHR. The account, the answer and the day must be in
 * place before the program starts.
 */
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"
#include "tests/app/fogli_hr/fogli_hr_test.h"

namespace orv::test {
namespace {

class PercorsoProgrammaTest : public FogliHRTest {};

// The real start-up: an HR member signs in, goes to the HR clock-in page and
// adds a clock-in to an employee's day from the sheet the day's card opens.
TEST_F(PercorsoProgrammaTest, HRMemberAddsAClockInFromTheHRClockInPage) {
    // The account is only created here. entraComeHR would also start the program and sign in,
    // which this test does through the login page.
    account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                           {"livelloGestione", "QuadroHR"},
                                           {"name", "Giulia"},
                                           {"surname", "Neri"},
                                           {"numeroID", 1},
                                           {"privacy", true}});
    rispondi(QStringLiteral("registraModificaHR"),
             [](const QJsonObject &) { return successo(QJsonObject{}); });
    const TimeComputoGiornalieroRecord g = giorno();

    avviaProgramma();
    accediDalLogin(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    clicca(QStringLiteral("nav_timbrature"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));

    // The sheet is opened by the test itself, over the HR page reached by navigation.
    apri(new BSaddTimbraturaV2Widget(g));
    clicca(QStringLiteral("row_info_modifica"));
    scegliOra(QTime(8, 30));
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiChiusura()) << errore().toStdString();

    const QVariantList attesa{roma(2025, 3, 4, 8, 30)};
    EXPECT_EQ(leggi(QStringLiteral("timeComputoGiornaliero/g1")).value("timbrature").toList(),
              attesa);
    // unico also fails if there is more than one document, so a clock-in stored twice would show.
    EXPECT_EQ(unico(QStringLiteral("Timbrature")).value("timbratureGiornata").toList(), attesa);
    // The call may be recorded only after the sheet has closed, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !chiamate("registraModificaHR").isEmpty(); }));
    EXPECT_EQ(chiamate("registraModificaHR").first().args.value("orario").toString(),
              QStringLiteral("08:30"));
}

} // namespace
} // namespace orv::test
