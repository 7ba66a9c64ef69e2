#include "utente_profilo/miei_documenti_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

MieiDocumentiPage::MieiDocumentiPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("MieiDocumenti"));
}

} // namespace orv
