#include "amministrazione/gestione_cucine_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

GestioneCucinePage::GestioneCucinePage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("GestioneCucine"));
}

} // namespace orv
