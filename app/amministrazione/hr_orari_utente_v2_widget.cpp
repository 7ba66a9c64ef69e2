#include "amministrazione/hr_orari_utente_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRorariUtenteV2Widget::HRorariUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali, QWidget *parent)
    : QWidget(parent)
    , m_infoUtenteHRModCredenziali(std::move(infoUtenteHRModCredenziali)) {
    showPageTitle(this, QStringLiteral("HRorariUtenteV2"));
}

} // namespace orv
