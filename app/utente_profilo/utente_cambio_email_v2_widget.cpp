/*
 * Lets the signed-in user change the sign-in e-mail. The card's button calls aggiorna(), which
 * asks the auth manager for the update, decides from the error code whether the user sees a
 * message, and requests the verification e-mail. rifiutoServizioAccessi() tells the codes of the
 * sign-in service from the rest, which end the action in silence.
 */
#include "utente_profilo/utente_cambio_email_v2_widget.h"

#include "app_state/app_locale.h"
#include "auth/firebase_auth_manager.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "platform/auth/auth_service.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "utente_profilo/modulo_email_account.h"

#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace orv {

bool rifiutoServizioAccessi(const QString &codice) {
    namespace e = auth::errors;
    // Built once, at the first call; the code has to match an entry exactly.
    static const QSet<QString> codici = {
        e::invalidCredential(),   e::emailAlreadyInUse(),   e::invalidEmail(),
        e::weakPassword(),        e::userDisabled(),        e::tooManyRequests(),
        e::requiresRecentLogin(), e::operationNotAllowed(), e::networkRequestFailed(),
        e::noCurrentUser(),       e::userNotFound(),        e::userTokenExpired(),
        e::invalidActionCode(),   e::internalError()};
    return codici.contains(codice);
}

UtenteCambioEmailV2Widget::UtenteCambioEmailV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(16);
    col->addWidget(new BackWidget(this), 0, Qt::AlignLeft);
    m_modulo = new ModuloEmailAccount(
        {QStringLiteral("Nuova Email"), QStringLiteral("Nuovo Indirizzo Email"),
         QStringLiteral("Aggiorna"), QStringLiteral("Ti invieremo un link di verifica")},
        QStringLiteral("cambio_email"), [this](QString e) { return aggiorna(std::move(e)); }, this);
    m_modulo->setMaximumWidth(520);
    col->addWidget(m_modulo, 0, Qt::AlignHCenter);
    col->addStretch();
}

// The address comes by value, so the coroutine owns it through its waits whatever happens to the
// field.
QCoro::Task<void> UtenteCambioEmailV2Widget::aggiorna(QString email) {
    // The card disables its button while the field is empty, so this catches only a call that gets
    // here some other way.
    if (email.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Email required!"));
        co_return;
    }
    // The page may be closed during the update; self is tested before the page is used again.
    QPointer<UtenteCambioEmailV2Widget> self(this);
    const core::Status esito = co_await authManager().updateEmail(email, this);
    if (!self)
        co_return;
    // For example, emailAlreadyInUse() is in the known set and is neither of the two exceptions
    // below, so its text is shown. An error without a message of its own is passed on as nullopt.
    if (!esito.ok()) {
        const QString codice = esito.error().code;
        // Anything but a refusal of the sign-in service ends the action here.
        if (!rifiutoServizioAccessi(codice))
            co_return;
        // The recent-login refusal has its own text, already shown; with
        // nobody signed in only the console hears of it.
        if (codice != auth::errors::requiresRecentLogin() &&
            codice != auth::errors::noCurrentUser())
            ui::showMessage(
                this, messaggioErroreAuth(codice, esito.error().message.isEmpty()
                                                      ? std::nullopt
                                                      : std::optional(esito.error().message)));
    }
    update();
    // Nothing of the page is used after this wait, so self is not tested again.
    co_await authManager().sendEmailVerification();
}

} // namespace orv
