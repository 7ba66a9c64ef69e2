/*
 * Checks the state of four page models after construction, _init and, for two of them,
 * creaTabController. The leave model is followed the furthest: start values, tabs, cached card
 * models and finally dispose. The other three are checked for what differs in their tabs, flags
 * and card factories.
 */
#include "time_quadri/modelli_quadri.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Start values, tab counts and the card-model factories of the four page models.
TEST(ModelliQuadri, StartValuesTabsAndCardModels) {
    TimeQuadriFerieV2Model ferie;
    EXPECT_EQ(ferie.pendingTotale, 0);
    EXPECT_FALSE(ferie.aziendaScelta.has_value());
    EXPECT_FALSE(ferie.idUtenteScelto.has_value());
    EXPECT_TRUE(ferie.accountCollegatiInfo.isEmpty());
    ferie._init(nullptr);
    ferie.creaTabController();
    ferie.creaTabController(); // once only
    // Stops the test here if a controller is missing, since the next lines dereference them.
    ASSERT_TRUE(ferie.tabReferente() && ferie.tabHR() && ferie.tabQuadro());
    EXPECT_EQ(ferie.tabReferente()->length(), 4);
    EXPECT_EQ(ferie.tabHR()->length(), 3);
    EXPECT_EQ(ferie.tabQuadro()->index(), 0);
    ASSERT_TRUE(ferie.timeQuadroFerieModels10 && ferie.menuBottomModel);
    TimeQuadroFerieModel *card = ferie.timeQuadroFerieModels1->getModel("doc1", 0);
    // The same key must return the same object, otherwise a rebuilt card would lose the state kept
    // in its model.
    EXPECT_EQ(card, ferie.timeQuadroFerieModels1->getModel("doc1", 0));
    EXPECT_FALSE(card->checkboxValue1.has_value());
    ferie.dispose();
    // After dispose both the tab controllers and the card factories read as null.
    EXPECT_EQ(ferie.tabHR(), nullptr);
    EXPECT_EQ(ferie.timeQuadroFerieModels1, nullptr);

    TimeQuadriTrasferteV2Model trasferte;
    trasferte._init(nullptr);
    trasferte.creaTabController();
    EXPECT_FALSE(trasferte.approvaAbilitato);
    EXPECT_FALSE(trasferte.ruoloScelto.has_value());
    EXPECT_EQ(trasferte.tabApprovatore()->length(), 3);
    EXPECT_FALSE(trasferte.timeQuadroTrasferteModels3->getModel("t", 0)->checkboxValue4);

    TimeQuadriPermessiV2Model permessi;
    permessi._init(nullptr);
    EXPECT_TRUE(permessi.timeQuadroTrasferteModels); // permit cards despite the name
    TimeQuadriTimbratureV2Model timbrature;
    timbrature._init(nullptr);
    // Here _init alone is enough for the card factory to exist; creaTabController has not been
    // called.
    EXPECT_TRUE(timbrature.timeQuadroTimbraturaModels6);
    EXPECT_EQ(timbrature.schedeDelleViste(), (std::vector<int>{3, 3}));
}

} // namespace
} // namespace orv
