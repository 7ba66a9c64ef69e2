/*
 * Drives the whole program as a user would, from the login page through the pages behind it. Both
 * tests first prepare data and canned replies, then call avviaProgramma and log in, so the pages
 * find their content when they load. From there they alternate between clicking a named element
 * and waiting for the page or element that the click should bring. The waits matter because
 * content arrives while the event loop runs; looking for it straight away could find nothing.
 */
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

using namespace orv;
using namespace orv::test;

namespace {

// Adds nothing to PaginaTest; the separate name only gives these tests their own suite.
class PercorsoTest : public PaginaTest {};

// The real start-up: one company, one employee, the login page's own fields,
// then the time home page.
TEST_F(PercorsoTest, DalLoginAllaHomeConMenuRosso) {
    scrivi(QStringLiteral("liste/acme"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    account(QStringLiteral("anna@example.com"),
            {{QStringLiteral("name"), QStringLiteral("Anna")},
             {QStringLiteral("surname"), QStringLiteral("Rossi")},
             {QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("numeroID"), 57},
             {QStringLiteral("grado"), 1},
             {QStringLiteral("privacy"), true}});
    // Set before the start, because the colour of the menu button is checked at the end with these
    // two pending items in place.
    m_pending = {{QStringLiteral("totale"), 2}};
    avviaProgramma();
    // An assertion that stops the test, since logging in makes sense only if the login page is the
    // one shown.
    ASSERT_EQ(paginaMostrata(), QStringLiteral("orv::UtenteLoginWidget"));
    accediDalLogin(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")))
        << paginaMostrata().toStdString();
    // The page can be current before its elements exist. Stopping here on a timeout also keeps the
    // lookup of home_stato below from using a null pointer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("home_stato")); }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("header_saluto"))->accessibleName(),
              QStringLiteral("Benvenuto Anna Rossi!"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("home_stato"))->text(),
              QStringLiteral("Oggi non hai ancora timbrato"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("bottone_menu")) != nullptr; }, 5000));
    // riempimento() belongs to BottoneBarra, hence the typed lookup. The colour is compared with
    // the theme's own value, so a change of palette does not break the test.
    EXPECT_EQ(trova<BottoneBarra>(QStringLiteral("bottone_menu"))->riempimento(),
              TesselFlowTheme::of(nullptr)->redErrorV2());
    salvaPng(QStringLiteral("percorso_time_home"));
}

// The real start-up: the login page, the history of the previous month, back
// home, the profile through the picture, and one document opened.
TEST_F(PercorsoTest, DallaStoriaAiDocumenti) {
    // The returned uid is kept because the data below is tied to the employee in two ways: the
    // document by userId, the day by the number 57, which must equal numeroID.
    const QString uid = account(QStringLiteral("anna@example.com"),
                                {{QStringLiteral("name"), QStringLiteral("Anna")},
                                 {QStringLiteral("azienda"), QStringLiteral("Acme")},
                                 {QStringLiteral("numeroID"), 57},
                                 {QStringLiteral("privacy"), true}});
    // Today is 15 January 2026: a day of December 2025 and a document.
    scrivi(QStringLiteral("timeComputoGiornaliero/dic"),
           {{QStringLiteral("azienda"), QStringLiteral("Acme")},
            {QStringLiteral("IdUtente"), 57},
            {QStringLiteral("data"),
             QDateTime(QDate(2025, 12, 22), QTime(0, 0), QTimeZone("Europe/Rome"))},
            {QStringLiteral("stato"), QStringLiteral("chiuso")}});
    // The last part of a record's path returns in the name of its element: "documenti/corso" is
    // clicked as documento_corso, and "dic" is awaited as giorno_dic.
    scrivi(QStringLiteral("documenti/corso"),
           {{QStringLiteral("userId"), uid},
            {QStringLiteral("categoria"), QStringLiteral("formazione")},
            {QStringLiteral("titolo"), QStringLiteral("Corso")},
            {QStringLiteral("percorsoStorage"), QStringLiteral("rspp/corso.pdf")}});
    // The reply must be registered before the document is clicked. Its url is the very one
    // expected at the end, so the last check proves that the reply's address is what gets opened.
    rispondi(QStringLiteral("apriDocumento"), [](const QJsonObject &) {
        return successo(QJsonObject{
            {QStringLiteral("url"), QStringLiteral("https://files.example/corso.pdf")}});
    });
    avviaProgramma();
    accediDalLogin(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("home_storico")); }, 5000));
    clicca(QStringLiteral("home_storico"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeStoricoTimbratureV2Widget")));
    // One step back from January 2026 crosses the year and reaches December 2025, where the 22nd
    // was stored.
    clicca(QStringLiteral("storico_mese_precedente"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("giorno_dic")) != nullptr; }, 5000));
    clicca(QStringLiteral("bottone_sinistra"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("header_foto")); }, 5000));
    clicca(QStringLiteral("header_foto"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteHomeV2Widget")));
    clicca(QStringLiteral("profilo_MieiDocumenti"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MieiDocumentiPage")));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("documento_corso")) != nullptr; }, 5000));
    clicca(QStringLiteral("documento_corso"));
    // Opening follows the reply to apriDocumento, so the list of opened links may still be empty
    // just after the click.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_link->opened().isEmpty(); }, 5000));
    EXPECT_EQ(m_link->opened(),
              QList<QUrl>{QUrl(QStringLiteral("https://files.example/corso.pdf"))});
}

} // namespace
