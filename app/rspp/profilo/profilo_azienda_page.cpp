#include "rspp/profilo/profilo_azienda_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ProfiloAziendaPage::ProfiloAziendaPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("ProfiloAzienda"));
}

} // namespace orv
