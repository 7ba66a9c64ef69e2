#include "amministrazione/gestione_incarichi_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

GestioneIncarichiPage::GestioneIncarichiPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("GestioneIncarichi"));
}

} // namespace orv
