#include "amministrazione/hr_credenziali_utente_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRCredenzialiUtenteV2Widget::HRCredenzialiUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali, QWidget *parent)
    : QWidget(parent)
    , m_infoUtenteHRModCredenziali(std::move(infoUtenteHRModCredenziali)) {
    showPageTitle(this, QStringLiteral("HRCredenzialiUtenteV2"));
}

} // namespace orv
