#include "cucina_utenti/utente_abitudini_alimentari_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

UtenteAbitudiniAlimentariV2Widget::UtenteAbitudiniAlimentariV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("utenteAbitudiniAlimentariV2"));
}

} // namespace orv
