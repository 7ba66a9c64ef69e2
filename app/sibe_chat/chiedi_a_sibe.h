#pragma once

#include "custom_code/actions/invia_messaggio_sibe.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orv {

// Lets the user ask the assistant short questions about one item (a
// document of the archive, a proposal under review) in a dialog over the
// calling page, up to 8 per opening; finishes when the dialog is closed.
// A user who may not use the assistant gets no reaction; one who has not
// consented is taken to the consent page instead.
//
//   ContestoSibe contesto{QStringLiteral("documento"), documentId};
//   co_await apriChiediASibe(this, contesto, titolo);   // name the task first (g++ 12)
QCoro::Task<void> apriChiediASibe(QWidget *context, ContestoSibe contesto, QString etichetta);

} // namespace orv
