#include "time_quadri/assenze_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

AssenzePage::AssenzePage(std::optional<QString> azienda, QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda)) {
    showPageTitle(this, QStringLiteral("TimeQuadriAssenzeV2"));
}

} // namespace orv
