/*
 * Runs the shared components' install step on a fresh RootHooks with an in-memory preferences
 * store, then checks that it wires a role redirect and an action journal. The redirect hook
 * appears when the queued beforeRouter step runs, not at install time.
 */
#include "components/accesso_menu/accesso_rotte.h"
#include "components/avvio_componenti/avvio_componenti.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "components_fixture.h"
#include "custom_code/actions/journal_seam.h"
#include "main/my_app.h"
#include "platform/prefs/preferences.h"
#include "tessel_flow/router/nav.h"

namespace orv::test {
namespace {

QCoro::Task<ResultMap> passoRiuscito() {
    co_return ResultMap{{QStringLiteral("success"), true}};
}

TEST_F(ComponentsTest, AvvioCollegaGuardiaMappaEDiario) {
    RootHooks root;
    // navHooks() is shared state that outlives root, so it starts empty here and is emptied again
    // at the end.
    navHooks() = {};
    auto preferenze = std::make_shared<prefs::MemoryPreferences>();
    installComponentiCondivisi(root, preferenze);
    ASSERT_EQ(root.beforeRouter.size(), 1u);
    ASSERT_EQ(root.rootSubscriptions.size(), 1u);
    EXPECT_FALSE(navHooks().roleRedirect);
    root.beforeRouter.front()();
    ASSERT_TRUE(navHooks().roleRedirect);
    // nullopt means the guard lets this route through unchanged.
    EXPECT_EQ(navHooks().roleRedirect(QStringLiteral("timeHomeV2")), std::nullopt);

    // A journalled typed action leaves its entry in the given store.
    const ResultMap esito = QCoro::waitFor(
        runJournalled(QStringLiteral("ricalcolo_periodo"), {}, [] { return passoRiuscito(); }));
    EXPECT_TRUE(esito.isSuccess());
    const QList<VoceDiario> voci = DiarioAzioni::vociSalvate();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci.first().azione(), QStringLiteral("ricalcolo_periodo"));
    EXPECT_EQ(voci.first().esito(), QStringLiteral("riuscita"));

    // Both uninstalls undo what the install left outside the local objects.
    disinstallaAccessoRotte();
    disinstallaDiarioAzioni();
    navHooks() = {};
}

} // namespace
} // namespace orv::test
