#include "cucina_utenti/hr_abitudini_alimentari_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

HRabitudiniAlimentariV2Widget::HRabitudiniAlimentariV2Widget(
    std::optional<InfoUtentiRecord> utenteInfoHRDieta, QWidget *parent)
    : QWidget(parent)
    , m_utenteInfoHRDieta(std::move(utenteInfoHRDieta)) {
    showPageTitle(this, QStringLiteral("HRabitudiniAlimentariV2"));
}

} // namespace orv
