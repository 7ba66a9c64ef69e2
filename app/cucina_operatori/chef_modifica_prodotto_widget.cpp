#include "cucina_operatori/chef_modifica_prodotto_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefModificaProdottoWidget::ChefModificaProdottoWidget(
    std::optional<App2MenuRecord> prodottoSelezionatoDaChef, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaChef(std::move(prodottoSelezionatoDaChef)) {
    showPageTitle(this, QStringLiteral("ChefModificaProdotto"));
}

} // namespace orv
