#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace orv {

// Shows a sheet of the sickness and absence area over the window of `context`:
// a modal bottom sheet on a transparent background (the content draws its own
// panel); a click on the content outside a text field takes the focus away.
// Completes when the sheet has closed.
QCoro::Task<void> mostraSheetMalattia(QWidget *context, QWidget *contenuto);

} // namespace orv
