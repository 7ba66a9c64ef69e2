#pragma once

#include "backend/schema/liste_record.h"
#include "backend/schema/tutte_le_richieste_record.h"
#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "components/multiazienda/account_collegati.h"
#include "components/navigazione/menu_bottom.h"
#include "custom_code/actions/result_map.h"
#include "platform/ui/tab_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The models of the four approval pages.
namespace orv {

template <typename M> using ModelliSchede = std::unique_ptr<TesselFlowDynamicModels<M>>;

// What every approval page keeps: the header row's choices, the pending
// total, the linked accounts, the tab controllers and the bottom bar.
class ModelloPaginaQuadri : public TesselFlowModel {
public:
    std::optional<qint64> idUtenteScelto;
    int pendingTotale = 0;
    std::optional<QString> aziendaScelta;
    QList<AccountCollegatoInfo> accountCollegatiInfo;
    std::optional<int> esitoConteggio;
    std::unique_ptr<MenuBottomModel> menuBottomModel;

    // The tab counts of the page's views, in the order the page builds them.
    virtual std::vector<int> schedeDelleViste() const = 0;
    // Creates the tab controllers (once, at start-up), each on its first tab.
    void creaTabController();
    ui::TabController *tabController(int vista) const;

    void initState(QWidget *) override;
    void dispose() override;

protected:
    virtual void creaListe() = 0;
    virtual void rilasciaListe() = 0;
    std::vector<std::unique_ptr<ui::TabController>> m_tab;
};

template <typename M> ModelliSchede<M> nuoveSchede() {
    return std::make_unique<TesselFlowDynamicModels<M>>(&creaModelloScheda<M>);
}
template <typename M> void rilascia(ModelliSchede<M> &schede) {
    if (schede)
        schede->dispose();
    schede.reset();
}

class TimeQuadriFerieV2Model : public ModelloPaginaQuadri {
public:
    // First-level referent view.
    ui::TabController *tabReferente() const { return tabController(0); }
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels1;
    std::optional<TutteLeRichiesteRecord> indiceRifiuto;
    std::optional<ListeRecord> listeAzienda;
    std::optional<TutteLeRichiesteRecord> indiceApprovazione;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels2;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels3;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels4;
    // HR view.
    ui::TabController *tabHR() const { return tabController(1); }
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels5;
    std::optional<ResultMap> esitoApprovaHR;
    std::optional<ResultMap> esitoRifiutaHR;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels6;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels7;
    // Second-level view.
    ui::TabController *tabQuadro() const { return tabController(2); }
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels8;
    std::optional<ResultMap> esitoRifiuta;
    std::optional<ResultMap> esitoApprova;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels9;
    ModelliSchede<TimeQuadroFerieModel> timeQuadroFerieModels10;

    std::vector<int> schedeDelleViste() const override { return {4, 3, 3}; }

protected:
    void creaListe() override;
    void rilasciaListe() override;
};

class TimeQuadriPermessiV2Model : public ModelloPaginaQuadri {
public:
    ui::TabController *tabHR() const { return tabController(0); }
    ModelliSchede<TimeQuadroPermessiModel> timeAmmPermessiNuoviModels1;
    std::optional<ResultMap> esitoApprovaHR;
    std::optional<ResultMap> esitoRifiutaHR;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroTrasferteModels;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels1;
    ui::TabController *tabApprovatore() const { return tabController(1); }
    ModelliSchede<TimeQuadroPermessiModel> timeAmmPermessiNuoviModels2;
    std::optional<ResultMap> esitoRifiuta;
    std::optional<ResultMap> esitoApprova;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels2;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels3;

    std::vector<int> schedeDelleViste() const override { return {3, 3}; }

protected:
    void creaListe() override;
    void rilasciaListe() override;
};

class TimeQuadriTimbratureV2Model : public ModelloPaginaQuadri {
public:
    ui::TabController *tabHR() const { return tabController(0); }
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels1;
    std::optional<ResultMap> esitoApprovaHR;
    std::optional<ResultMap> esitoRifiutaHR;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels2;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels3;
    ui::TabController *tabApprovatore() const { return tabController(1); }
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels4;
    std::optional<ResultMap> esitoApprova;
    std::optional<ResultMap> esitoRifiuta;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels5;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels6;

    std::vector<int> schedeDelleViste() const override { return {3, 3}; }

protected:
    void creaListe() override;
    void rilasciaListe() override;
};

class TimeQuadriTrasferteV2Model : public ModelloPaginaQuadri {
public:
    // The role picked on a travel card ("" when unpicked), sent with an approval.
    std::optional<QString> ruoloScelto;
    bool approvaAbilitato = false;

    ui::TabController *tabHR() const { return tabController(0); }
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte1Models;
    std::optional<ResultMap> esitoRifiutaHR;
    std::optional<ResultMap> esitoApprovaHR;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte1bModels;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels1;
    ui::TabController *tabApprovatore() const { return tabController(1); }
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte2Models;
    std::optional<ResultMap> esitoApprova;
    std::optional<ResultMap> esitoRifiuta;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels2;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels3;

    std::vector<int> schedeDelleViste() const override { return {3, 3}; }

protected:
    void creaListe() override;
    void rilasciaListe() override;
};

} // namespace orv
