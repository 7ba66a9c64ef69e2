#include "time_quadri/modelli_quadri.h"

namespace orv {

void ModelloPaginaQuadri::creaTabController() {
    if (!m_tab.empty())
        return;
    for (int schede : schedeDelleViste())
        m_tab.push_back(std::make_unique<ui::TabController>(schede, 0));
}

ui::TabController *ModelloPaginaQuadri::tabController(int vista) const {
    return vista >= 0 && vista < int(m_tab.size()) ? m_tab[std::size_t(vista)].get() : nullptr;
}

void ModelloPaginaQuadri::initState(QWidget *) {
    creaListe();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void ModelloPaginaQuadri::dispose() {
    m_tab.clear();
    rilasciaListe();
    if (menuBottomModel)
        menuBottomModel->dispose();
    menuBottomModel.reset();
}

void TimeQuadriFerieV2Model::creaListe() {
    for (auto *lista : {&timeQuadroFerieModels1, &timeQuadroFerieModels2, &timeQuadroFerieModels3,
                        &timeQuadroFerieModels4, &timeQuadroFerieModels5, &timeQuadroFerieModels6,
                        &timeQuadroFerieModels7, &timeQuadroFerieModels8, &timeQuadroFerieModels9,
                        &timeQuadroFerieModels10})
        *lista = nuoveSchede<TimeQuadroFerieModel>();
}

void TimeQuadriFerieV2Model::rilasciaListe() {
    for (auto *lista : {&timeQuadroFerieModels1, &timeQuadroFerieModels2, &timeQuadroFerieModels3,
                        &timeQuadroFerieModels4, &timeQuadroFerieModels5, &timeQuadroFerieModels6,
                        &timeQuadroFerieModels7, &timeQuadroFerieModels8, &timeQuadroFerieModels9,
                        &timeQuadroFerieModels10})
        rilascia(*lista);
}

void TimeQuadriPermessiV2Model::creaListe() {
    for (auto *lista :
         {&timeAmmPermessiNuoviModels1, &timeQuadroTrasferteModels, &timeQuadroPermessiModels1,
          &timeAmmPermessiNuoviModels2, &timeQuadroPermessiModels2, &timeQuadroPermessiModels3})
        *lista = nuoveSchede<TimeQuadroPermessiModel>();
}

void TimeQuadriPermessiV2Model::rilasciaListe() {
    for (auto *lista :
         {&timeAmmPermessiNuoviModels1, &timeQuadroTrasferteModels, &timeQuadroPermessiModels1,
          &timeAmmPermessiNuoviModels2, &timeQuadroPermessiModels2, &timeQuadroPermessiModels3})
        rilascia(*lista);
}

void TimeQuadriTimbratureV2Model::creaListe() {
    for (auto *lista :
         {&timeQuadroTimbraturaModels1, &timeQuadroTimbraturaModels2, &timeQuadroTimbraturaModels3,
          &timeQuadroTimbraturaModels4, &timeQuadroTimbraturaModels5, &timeQuadroTimbraturaModels6})
        *lista = nuoveSchede<TimeQuadroTimbraturaModel>();
}

void TimeQuadriTimbratureV2Model::rilasciaListe() {
    for (auto *lista :
         {&timeQuadroTimbraturaModels1, &timeQuadroTimbraturaModels2, &timeQuadroTimbraturaModels3,
          &timeQuadroTimbraturaModels4, &timeQuadroTimbraturaModels5, &timeQuadroTimbraturaModels6})
        rilascia(*lista);
}

void TimeQuadriTrasferteV2Model::creaListe() {
    for (auto *lista :
         {&timeQuadroTrasferte1Models, &timeQuadroTrasferte1bModels, &timeQuadroTrasferteModels1,
          &timeQuadroTrasferte2Models, &timeQuadroTrasferteModels2, &timeQuadroTrasferteModels3})
        *lista = nuoveSchede<TimeQuadroTrasferteModel>();
}

void TimeQuadriTrasferteV2Model::rilasciaListe() {
    for (auto *lista :
         {&timeQuadroTrasferte1Models, &timeQuadroTrasferte1bModels, &timeQuadroTrasferteModels1,
          &timeQuadroTrasferte2Models, &timeQuadroTrasferteModels2, &timeQuadroTrasferteModels3})
        rilascia(*lista);
}

} // namespace orv
