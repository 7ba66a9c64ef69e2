#include "cucina_utenti/mensa_ordina_prodotto_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

MensaOrdinaProdottoV2Widget::MensaOrdinaProdottoV2Widget(
    std::optional<App2MenuRecord> prodottoSelezionatoDaMenu, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaMenu(std::move(prodottoSelezionatoDaMenu)) {
    showPageTitle(this, QStringLiteral("mensaOrdinaProdottoV2"));
}

} // namespace orv
