#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv {

// Makes Italian ("it_IT") the default locale of every date and number format
// that names none.
QCoro::Task<> configuraLocaleItaliano();

// The Italian text shown for a sign-in error code (compared exactly, with
// letter case) and its message.
QString messaggioErroreAuth(const QString &code, const std::optional<QString> &message);

} // namespace orv
