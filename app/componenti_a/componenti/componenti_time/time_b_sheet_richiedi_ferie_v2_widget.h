/*
 * Declares the leave request sheet and its model, which holds nothing but the last result of a
 * send.
 */
#pragma once

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "custom_code/actions/result_map.h"
#include "tessel_flow/utils/tessel_flow_model.h"

class QLineEdit;

namespace orv {

class PeriodoRichiesta;

class TimeBSheetRichiediFerieV2Model : public TesselFlowModel {
public:
    ResultMap ultimoRisultato;

    // Nothing to set up or release, since the result is a plain value member.
    void initState(QWidget *) override {}
    void dispose() override {}
};

// The leave request sheet: first and last day, a note, the referent.
class TimeBSheetRichiediFerieV2Widget : public FoglioRichiesta {
    Q_OBJECT
public:
    explicit TimeBSheetRichiediFerieV2Widget(QWidget *parent = nullptr);
    TimeBSheetRichiediFerieV2Model *model() const { return m_model; }

private:
    QCoro::Task<void> invia();

    // The constructor in the .cpp file sets this and the pointers below; invia relies on them.
    TimeBSheetRichiediFerieV2Model *m_model = nullptr;
    PeriodoRichiesta *m_periodo = nullptr;
    QLineEdit *m_note = nullptr;
    BottoneFoglio *m_invia = nullptr;
    RiquadroReferente *m_referente = nullptr;
};

} // namespace orv
