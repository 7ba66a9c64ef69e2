#pragma once

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "custom_code/actions/result_map.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <optional>

class QCheckBox;
class QLineEdit;

namespace orv {

class PeriodoRichiesta;

class TimeBSheetRichiediTrasfertaV2Model : public TesselFlowModel {
public:
    std::optional<bool> trasfertaEsteroValue;
    ResultMap ultimoRisultato;

    void initState(QWidget *) override {}
    void dispose() override {}
};

// The travel request sheet: first and last day, abroad or not, customer, job
// number, destination, reason and a note; both superiors' e-mails are sent.
class TimeBSheetRichiediTrasfertaV2Widget : public FoglioRichiesta {
    Q_OBJECT
public:
    explicit TimeBSheetRichiediTrasfertaV2Widget(QWidget *parent = nullptr);
    TimeBSheetRichiediTrasfertaV2Model *model() const { return m_model; }

private:
    QCoro::Task<void> invia();

    TimeBSheetRichiediTrasfertaV2Model *m_model = nullptr;
    PeriodoRichiesta *m_periodo = nullptr;
    QCheckBox *m_estero = nullptr;
    QLineEdit *m_cliente = nullptr;
    QLineEdit *m_commessa = nullptr;
    QLineEdit *m_destinazione = nullptr;
    QLineEdit *m_motivo = nullptr;
    QLineEdit *m_note = nullptr;
    BottoneFoglio *m_invia = nullptr;
};

} // namespace orv
