#include "app_state/app_locale.h"

#include "tessel_flow/utils/date_format.h"

#include <QLocale>

namespace orv {

QCoro::Task<> configuraLocaleItaliano() {
    // The date names of the locales in use are built in, so nothing is loaded.
    setDefaultLocale(QStringLiteral("it_IT"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    co_return;
}

QString messaggioErroreAuth(const QString &code, const std::optional<QString> &message) {
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("Errore: questa email è già usata da un altro account");
    // Our sign-in layer names a wrong e-mail or password "invalid-credential".
    if (code == QLatin1String("INVALID_LOGIN_CREDENTIALS") ||
        code == QLatin1String("invalid-credential"))
        return QStringLiteral("Errore: email o password non corretti");
    if (message)
        return QStringLiteral("Errore: ") + *message;
    return QStringLiteral("Errore: imprevisto");
}

} // namespace orv
