#pragma once

#include "backend/schema/timbrature_record.h"
#include "components/navigazione/righe_etichetta.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace orv {

class BSaddTimbraturaV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    std::unique_ptr<RowInfoLabelModel> rowInfoLabelModel;
    // Only its hour and minute count.
    std::optional<QDateTime> orarioScelto;
    // The day's clock-in document as found at the last confirmation.
    std::optional<TimbratureRecord> timbratureTrovate;
};

} // namespace orv
