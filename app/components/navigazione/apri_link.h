#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orv {

// Opens an address outside the application; when that fails it tells the
// user with a short message. Never fails to its caller.
QCoro::Task<void> apriLink(QWidget *context, QString indirizzo);

} // namespace orv
