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

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The models of the four approval pages.
namespace orv {

template <typename M> using ModelliSchede = std::unique_ptr<TesselFlowDynamicModels<M>>;

// The user's choices on an approval page: what it keeps while other pages
// cover it.
struct ScelteQuadri {
    std::optional<QString> aziendaScelta;
    std::optional<qint64> idUtenteScelto;
    // Each view's tab, in the order the page builds them.
    std::vector<int> schede;
    // The travel page's role for new requests and whether it is in effect.
    std::optional<QString> ruoloScelto;
    bool approvaAbilitato = false;
};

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

    virtual ScelteQuadri scelte() const;
    // After `creaTabController`; the page then redraws.
    virtual void riprendiScelte(const ScelteQuadri &scelte);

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

private:
    std::array<ModelliSchede<TimeQuadroFerieModel> *, 10> tutte();
};

// The cards' models of a view's three tabs: new, approved, rejected.
template <typename M> struct SchedeVista {
    ModelliSchede<M> *nuovi = nullptr;
    ModelliSchede<M> *approvati = nullptr;
    ModelliSchede<M> *negati = nullptr;
};

// A page whose requests have one decision: an HR view, then the approver's,
// three tabs each, and where each view keeps a new request's outcome.
template <typename M> class ModelloDecisioni : public ModelloPaginaQuadri {
public:
    using ModelloScheda = M;
    ui::TabController *tabHR() const { return tabController(0); }
    std::optional<ResultMap> esitoApprovaHR;
    std::optional<ResultMap> esitoRifiutaHR;
    ui::TabController *tabApprovatore() const { return tabController(1); }
    std::optional<ResultMap> esitoApprova;
    std::optional<ResultMap> esitoRifiuta;

    std::vector<int> schedeDelleViste() const override { return {3, 3}; }
    // The page's own models of each view's cards.
    virtual SchedeVista<M> schedeHR() = 0;
    virtual SchedeVista<M> schedeApprovatore() = 0;

protected:
    void creaListe() override {
        for (ModelliSchede<M> *lista : tutte())
            *lista = nuoveSchede<M>();
    }
    void rilasciaListe() override {
        for (ModelliSchede<M> *lista : tutte())
            rilascia(*lista);
    }

private:
    std::array<ModelliSchede<M> *, 6> tutte() {
        const SchedeVista<M> hr = schedeHR();
        const SchedeVista<M> approvatore = schedeApprovatore();
        return {hr.nuovi,          hr.approvati,          hr.negati,
                approvatore.nuovi, approvatore.approvati, approvatore.negati};
    }
};

class TimeQuadriPermessiV2Model : public ModelloDecisioni<TimeQuadroPermessiModel> {
public:
    ModelliSchede<TimeQuadroPermessiModel> timeAmmPermessiNuoviModels1;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroTrasferteModels;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels1;
    ModelliSchede<TimeQuadroPermessiModel> timeAmmPermessiNuoviModels2;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels2;
    ModelliSchede<TimeQuadroPermessiModel> timeQuadroPermessiModels3;

    SchedeVista<TimeQuadroPermessiModel> schedeHR() override {
        return {&timeAmmPermessiNuoviModels1, &timeQuadroTrasferteModels,
                &timeQuadroPermessiModels1};
    }
    SchedeVista<TimeQuadroPermessiModel> schedeApprovatore() override {
        return {&timeAmmPermessiNuoviModels2, &timeQuadroPermessiModels2,
                &timeQuadroPermessiModels3};
    }
};

class TimeQuadriTimbratureV2Model : public ModelloDecisioni<TimeQuadroTimbraturaModel> {
public:
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels1;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels2;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels3;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels4;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels5;
    ModelliSchede<TimeQuadroTimbraturaModel> timeQuadroTimbraturaModels6;

    SchedeVista<TimeQuadroTimbraturaModel> schedeHR() override {
        return {&timeQuadroTimbraturaModels1, &timeQuadroTimbraturaModels2,
                &timeQuadroTimbraturaModels3};
    }
    SchedeVista<TimeQuadroTimbraturaModel> schedeApprovatore() override {
        return {&timeQuadroTimbraturaModels4, &timeQuadroTimbraturaModels5,
                &timeQuadroTimbraturaModels6};
    }
};

class TimeQuadriTrasferteV2Model : public ModelloDecisioni<TimeQuadroTrasferteModel> {
public:
    // The role picked on a travel card ("" when unpicked), sent with an approval.
    std::optional<QString> ruoloScelto;
    // The pick is in effect: every new request shows and sends `ruoloScelto`;
    // otherwise each shows and sends its own stored role.
    bool approvaAbilitato = false;

    // The role goes with the page's other choices when it is let go.
    ScelteQuadri scelte() const override {
        ScelteQuadri out = ModelloPaginaQuadri::scelte();
        out.ruoloScelto = ruoloScelto;
        out.approvaAbilitato = approvaAbilitato;
        return out;
    }
    void riprendiScelte(const ScelteQuadri &scelte) override {
        ModelloPaginaQuadri::riprendiScelte(scelte);
        ruoloScelto = scelte.ruoloScelto;
        approvaAbilitato = scelte.approvaAbilitato;
    }

    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte1Models;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte1bModels;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels1;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferte2Models;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels2;
    ModelliSchede<TimeQuadroTrasferteModel> timeQuadroTrasferteModels3;

    SchedeVista<TimeQuadroTrasferteModel> schedeHR() override {
        return {&timeQuadroTrasferte1Models, &timeQuadroTrasferte1bModels,
                &timeQuadroTrasferteModels1};
    }
    SchedeVista<TimeQuadroTrasferteModel> schedeApprovatore() override {
        return {&timeQuadroTrasferte2Models, &timeQuadroTrasferteModels2,
                &timeQuadroTrasferteModels3};
    }
};

} // namespace orv
