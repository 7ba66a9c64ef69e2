#include "amministrazione/crea_azienda_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

CreaAziendaPage::CreaAziendaPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("CreaAzienda"));
}

} // namespace orv
