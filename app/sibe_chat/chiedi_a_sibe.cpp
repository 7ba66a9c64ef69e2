/*
 * Opens the question dialog over a page once two gates are passed: the user may see the assistant,
 * and has consented to it. The coroutine stays suspended until the dialog ends.
 */
#include "sibe_chat/chiedi_a_sibe.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "sibe_chat/popup_chiedi_a_sibe.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/rotte.h"

#include <QPointer>

namespace orv {

QCoro::Task<void> apriChiediASibe(QWidget *context, ContestoSibe contesto, QString etichetta) {
    if (!context || !vedeSibeCorrente())
        co_return;
    const std::optional<UsersRecord> record = currentUserRecord();
    // A missing user record counts as no consent and takes the same route; when the context has no
    // router, the call just ends.
    if (!record || !record->consensoSibe()) {
        if (AppRouter *router = AppRouter::of(context))
            router->pushNamed(QString::fromLatin1(kRottaConsensoSibe));
        co_return;
    }
    auto *popup =
        new PopupChiediASibe(std::move(contesto), std::move(etichetta), &inviaMessaggioSibe,
                             &sibeGeneraSessionId, LarghezzaMassima::larghezzaVista(context));
    QCoro::Task<QVariant> dialogo = mostraPopupRspp(context, popup);
    co_await std::move(dialogo);
}

} // namespace orv
