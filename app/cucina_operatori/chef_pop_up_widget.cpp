#include "cucina_operatori/chef_pop_up_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

ChefPopUpWidget::ChefPopUpWidget(std::optional<QDateTime> ordineClienteGiornataDataMenu,
                                 std::optional<qint64> ordineClienteGiornataIdUser,
                                 std::optional<QString> nomeUtente, QWidget *parent)
    : QWidget(parent)
    , m_ordineClienteGiornataDataMenu(std::move(ordineClienteGiornataDataMenu))
    , m_ordineClienteGiornataIdUser(std::move(ordineClienteGiornataIdUser))
    , m_nomeUtente(std::move(nomeUtente)) {
    showPageTitle(this, QStringLiteral("ChefPopUp"));
}

} // namespace orv
