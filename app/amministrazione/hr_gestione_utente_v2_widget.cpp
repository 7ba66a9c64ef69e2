#include "amministrazione/hr_gestione_utente_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRGestioneUtenteV2Widget::HRGestioneUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtentiHRGestDipendente, QWidget *parent)
    : QWidget(parent)
    , m_infoUtentiHRGestDipendente(std::move(infoUtentiHRGestDipendente)) {
    showPageTitle(this, QStringLiteral("HRGestioneUtenteV2"));
}

} // namespace orv
