#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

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
    m_pending = {{QStringLiteral("totale"), 2}};
    avviaProgramma();
    ASSERT_EQ(paginaMostrata(), QStringLiteral("orv::UtenteLoginWidget"));
    accediDalLogin(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")))
        << paginaMostrata().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("home_stato")); }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("header_saluto"))->accessibleName(),
              QStringLiteral("Benvenuto Anna Rossi!"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("home_stato"))->text(),
              QStringLiteral("Oggi non hai ancora timbrato"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("bottone_menu")) != nullptr; }, 5000));
    EXPECT_EQ(trova<BottoneBarra>(QStringLiteral("bottone_menu"))->riempimento(),
              TesselFlowTheme::of(nullptr)->redErrorV2());
    salvaPng(QStringLiteral("percorso_time_home"));
}

} // namespace
