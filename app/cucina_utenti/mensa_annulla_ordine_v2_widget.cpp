#include "cucina_utenti/mensa_annulla_ordine_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

MensaAnnullaOrdineV2Widget::MensaAnnullaOrdineV2Widget(
    std::optional<App2OrdiniRecord> prodottoSelezionatoDaListaOrdini, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaListaOrdini(std::move(prodottoSelezionatoDaListaOrdini)) {
    showPageTitle(this, QStringLiteral("mensaAnnullaOrdineV2"));
}

} // namespace orv
