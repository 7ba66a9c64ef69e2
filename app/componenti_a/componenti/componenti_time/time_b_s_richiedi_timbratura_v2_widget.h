/*
 * Declares the clock-in request sheet and the model holding its state between choosing a time and
 * sending it.
 */
#pragma once

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "custom_code/actions/result_map.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QDateTime>

#include <optional>

class QLabel;
class QLineEdit;

namespace orv {

class TimeBSRichiediTimbraturaV2Model : public TesselFlowModel {
public:
    // Set whenever the picker returns, even without a choice, so it does not prove that
    // orarioScelto has a value.
    bool pickerEseguito = false;
    std::optional<QDateTime> orarioScelto;
    // Outcome of the last send, written only if the sheet was still there when the call returned.
    ResultMap ultimoRisultato;

    void initState(QWidget *) override {}
    void dispose() override {}
};

// The clock-in correction sheet: the date and time of the missing clock-in, a
// note, the referent.
class TimeBSRichiediTimbraturaV2Widget : public FoglioRichiesta {
    Q_OBJECT
public:
    explicit TimeBSRichiediTimbraturaV2Widget(QWidget *parent = nullptr);
    TimeBSRichiediTimbraturaV2Model *model() const { return m_model; }

private:
    QCoro::Task<void> scegli();
    QCoro::Task<void> invia();

    TimeBSRichiediTimbraturaV2Model *m_model = nullptr;
    QLabel *m_orario = nullptr;
    QLineEdit *m_note = nullptr;
    BottoneFoglio *m_invia = nullptr;
    RiquadroReferente *m_referente = nullptr;
};

} // namespace orv
