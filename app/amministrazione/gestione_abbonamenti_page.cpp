#include "amministrazione/gestione_abbonamenti_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

GestioneAbbonamentiPage::GestioneAbbonamentiPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("GestioneAbbonamenti"));
}

} // namespace orv
