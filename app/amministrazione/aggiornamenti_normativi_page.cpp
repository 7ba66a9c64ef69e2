#include "amministrazione/aggiornamenti_normativi_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

AggiornamentiNormativiPage::AggiornamentiNormativiPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("AggiornamentiNormativi"));
}

} // namespace orv
