#include "cucina_utenti/mensa_lista_ordini_v2_widget.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

MensaListaOrdiniV2Widget::MensaListaOrdiniV2Widget(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("mensaListaOrdiniV2"));
}

} // namespace orv
