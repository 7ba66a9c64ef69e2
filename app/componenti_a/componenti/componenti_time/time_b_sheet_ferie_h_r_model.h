#pragma once

#include "componenti_a/componenti/componenti_time/passi_date_ferie.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QLineEdit>
#include <QPointer>

namespace orv {

class TimeBSheetFerieHRModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}

    PassiDateFerie date;
    // The note field lives in the sheet (Qt frees it with the sheet).
    QPointer<QLineEdit> textController;
};

} // namespace orv
