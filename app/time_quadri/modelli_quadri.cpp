/*
 * Sets up and tears down what the approval pages' models own: the card model lists, the bottom
 * bar's model and one tab controller per view. `initState` makes the lists and the bar, while the
 * controllers come from `creaTabController`. That call must precede `riprendiScelte`, which only
 * moves controllers that already exist.
 */
#include "time_quadri/modelli_quadri.h"

namespace orv {

void ModelloPaginaQuadri::creaTabController() {
    if (!m_tab.empty())
        return;
    for (int schede : schedeDelleViste())
        m_tab.push_back(std::make_unique<ui::TabController>(schede, 0));
}

ui::TabController *ModelloPaginaQuadri::tabController(int vista) const {
    // Null for a view out of range, and for every view before `creaTabController` or after
    // `dispose`.
    return vista >= 0 && vista < int(m_tab.size()) ? m_tab[std::size_t(vista)].get() : nullptr;
}

ScelteQuadri ModelloPaginaQuadri::scelte() const {
    ScelteQuadri out{aziendaScelta, idUtenteScelto, {}};
    for (const auto &tab : m_tab)
        out.schede.push_back(tab->index());
    return out;
}

void ModelloPaginaQuadri::riprendiScelte(const ScelteQuadri &scelte) {
    aziendaScelta = scelte.aziendaScelta;
    idUtenteScelto = scelte.idUtenteScelto;
    // Stops at the shorter list: with three controllers and two saved tabs, the third keeps its
    // current tab.
    for (std::size_t i = 0; i < m_tab.size() && i < scelte.schede.size(); ++i)
        m_tab[i]->setIndex(scelte.schede[i]);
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

std::array<ModelliSchede<TimeQuadroFerieModel> *, 10> TimeQuadriFerieV2Model::tutte() {
    return {&timeQuadroFerieModels1, &timeQuadroFerieModels2, &timeQuadroFerieModels3,
            &timeQuadroFerieModels4, &timeQuadroFerieModels5, &timeQuadroFerieModels6,
            &timeQuadroFerieModels7, &timeQuadroFerieModels8, &timeQuadroFerieModels9,
            &timeQuadroFerieModels10};
}

void TimeQuadriFerieV2Model::creaListe() {
    for (auto *lista : tutte())
        *lista = nuoveSchede<TimeQuadroFerieModel>();
}

void TimeQuadriFerieV2Model::rilasciaListe() {
    for (auto *lista : tutte())
        rilascia(*lista);
}

} // namespace orv
