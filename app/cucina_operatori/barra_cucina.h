#pragma once

#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace orv {

class TesselFlowChoiceChips;
template <typename T> class FormFieldController;

// The bottom bar of the kitchen pages: "Mensa", the kitchen menu sheet for
// those who may open it, "Home"; built again at each change of the user's
// record.
QWidget *barraCucina(QWidget *context);

// The single-choice chips of the dish forms, in the kitchen pages' look.
TesselFlowChoiceChips *chipCucina(const QStringList &voci, FormFieldController<QStringList> *scelta,
                                  QWidget *context);

// The week calendar of the kitchen pages in their look, with the canteen's
// date chooser.
TesselFlowCalendar::Settings calendarioCucina(QWidget *context);

// The categories and diets a kitchen gives a dish.
QStringList categoriePiatto();
QStringList dietePiatto();

} // namespace orv
