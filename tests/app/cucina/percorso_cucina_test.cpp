/*
 * Drives one whole journey through the running program, from sign-in to the finished menu, where
 * each change of page is waited for before the test works on it.
 */
#include "cucina_fixture.h"
#include "cucina_operatori/chef_menu_v2_widget.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QLabel>

namespace orv::test {
namespace {

// The real start-up: a kitchen user signs in on the login page, creates a
// dish for today from "Crea Piatto" and finds it under "Menu".
TEST_F(CucinaTest, DalLoginAlPiattoNelMenu) {
    account(
        QStringLiteral("chef@acme.it"),
        {{"azienda", "Acme"}, {"livelloGestione", "Cucina"}, {"numeroID", 9}, {"privacy", true}});
    avviaProgramma(1280);
    accediDalLogin(QStringLiteral("chef@acme.it"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("nav_chefCreaPiatto")); }, 5000));
    clicca(QStringLiteral("nav_chefCreaPiatto"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefCreaPiattoV2Widget")))
        << paginaMostrata().toStdString();
    digita(QStringLiteral("campo_nome"), QStringLiteral("risotto ai funghi"));
    digita(QStringLiteral("campo_descrizione"), QStringLiteral("porcini"));
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("6"));
    auto *chips = trova<TesselFlowChoiceChips>(QStringLiteral("chip_categoria"));
    QTest::mouseClick(chips->chip(1), Qt::LeftButton);
    auto *diete = trova<TesselFlowChoiceChips>(QStringLiteral("chip_dieta"));
    QTest::mouseClick(diete->chip(1), Qt::LeftButton);
    settle();
    clicca(QStringLiteral("bottone_crea"));
    // Creation takes time after the click. Waiting for the stored dish first keeps a failed
    // creation apart from a menu that does not show it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 1; }, 5000));

    clicca(QStringLiteral("nav_chefMenu"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefMenuV2Widget")));
    // The menu fills in after the page appears, so its labels are searched anew on each try.
    // Hidden labels do not count, and the name typed as risotto ai funghi is expected with each
    // word capitalised.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            for (QLabel *l :
                 paginaCorrente()->findChildren<QLabel *>(QStringLiteral("nome_piatto")))
                if (l->isVisible() && l->text() == QLatin1String("Risotto Ai Funghi"))
                    return true;
            return false;
        },
        5000));
    salvaPng(QStringLiteral("percorso_cucina_menu"));
}

} // namespace
} // namespace orv::test
