#pragma once

#include "tessel_flow/utils/tessel_flow_model.h"

#include <optional>

// The models of the request cards of the approval pages: the values of their
// boxes, unset until the card first reads them from its request.
namespace orv {

class ModelloSchedaDecisione : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}

    std::optional<bool> checkboxValue1; // approve
    std::optional<bool> checkboxValue2; // reject
};

class TimeQuadroFerieModel : public ModelloSchedaDecisione {};
class TimeQuadroPermessiModel : public ModelloSchedaDecisione {};
class TimeQuadroTimbraturaModel : public ModelloSchedaDecisione {};

class TimeQuadroTrasferteModel : public ModelloSchedaDecisione {
public:
    std::optional<bool> checkboxValue3; // "Addetto"
    std::optional<bool> checkboxValue4; // "Caposquadra"
};

// The one factory of each card's model: the page's lists and a card without
// a page both make their models here.
template <typename M> M *creaModelloScheda() {
    return new M();
}

} // namespace orv
