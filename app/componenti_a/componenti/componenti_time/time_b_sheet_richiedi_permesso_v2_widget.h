#pragma once

#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"
#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "custom_code/actions/result_map.h"
#include "tessel_flow/utils/tessel_flow_model.h"

class QLineEdit;

namespace orv {

class PeriodoRichiesta;

class TimeBSheetRichiediPermessoV2Model : public TesselFlowModel {
public:
    // Off until the effective lunch break has been loaded.
    PausaPranzoEffettivaStruct pausaPranzo;
    ResultMap ultimoRisultato;

    void initState(QWidget *) override {}
    void dispose() override {}
};

// The permit request sheet: a day with start and end time, the length net of
// the lunch break, a note, the referent.
class TimeBSheetRichiediPermessoV2Widget : public FoglioRichiesta {
    Q_OBJECT
public:
    explicit TimeBSheetRichiediPermessoV2Widget(QWidget *parent = nullptr);
    TimeBSheetRichiediPermessoV2Model *model() const { return m_model; }

private:
    QCoro::Task<void> caricaPausaPranzo();
    QCoro::Task<void> invia();

    TimeBSheetRichiediPermessoV2Model *m_model = nullptr;
    PeriodoRichiesta *m_periodo = nullptr;
    QLineEdit *m_note = nullptr;
    BottoneFoglio *m_invia = nullptr;
    RiquadroReferente *m_referente = nullptr;
};

} // namespace orv
