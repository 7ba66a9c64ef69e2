#include "amministrazione/gestione_liste_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

GestioneListePage::GestioneListePage(std::optional<QString> azienda, QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda)) {
    showPageTitle(this, QStringLiteral("GestioneListe"));
}

} // namespace orv
