#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

// In a process of its own: the signed-in user's record stream outlives a test,
// and a user signed in earlier in the process would decide this perimeter.
TEST_F(ParametriAziendaTest, AmministratoreFuoriElencoNonHaSceltaAutomatica) {
    scrivi(QStringLiteral("aziendePubbliche/b"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    scrivi(QStringLiteral("aziendePubbliche/g"),
           {{QStringLiteral("azienda"), QStringLiteral("Gamma")}});
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aziendaDropDown")) != nullptr; }));
    QTest::qWait(100);
    EXPECT_TRUE(trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->isShowingHint());
    EXPECT_FALSE(trova(QStringLiteral("switchModifica")));
}

} // namespace
