#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv {

// "completaIscrizione" (60 s, no retries): the account of an invited user.
// None on success, else the server's text, or a generic one when it gave none.
QCoro::Task<std::optional<QString>> completaIscrizione(QString email, QString codice,
                                                       QString password);

} // namespace orv
