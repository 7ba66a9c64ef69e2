/*
 * Gives the HR sheets their common frame, one way to open them and one form of error message.
 */
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"

#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"

namespace orv {

FoglioHR::FoglioHR(int altezza, QWidget *parent)
    : RiquadroNav(parent) {
    preparaPannelloFoglio(this);
    // Only the height is fixed; the width is left to whatever holds the sheet.
    setFixedHeight(altezza);
}

QCoro::Task<void> apriFoglioHR(QWidget *context, QWidget *foglio) {
    ui::OverlayOptions opzioni;
    opzioni.placement = ui::OverlayPlacement::bottomSheet;
    // The sheet paints its own background, so the overlay must stay clear for the page to show
    // behind the rounded corners.
    opzioni.transparentBackground = true;
    opzioni.dismissible = true;
    co_await ui::showBottomSheet(context, foglio, opzioni);
}

void mostraErroreHR(QWidget *context, const QString &motivo) {
    ui::showMessage(context, QStringLiteral("Errore: ") + motivo);
}

} // namespace orv
