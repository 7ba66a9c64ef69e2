#include "rspp/archivista/revisione_archivista_page.h"

#include "tessel_flow/router/page_title.h"

namespace orv {

RevisioneArchivistaPage::RevisioneArchivistaPage(QWidget *parent)
    : QWidget(parent) {
    showPageTitle(this, QStringLiteral("RevisioneArchivista"));
}

} // namespace orv
