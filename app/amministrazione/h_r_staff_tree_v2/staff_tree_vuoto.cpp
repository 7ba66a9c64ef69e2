/*
 * Shows one centred, wrapping notice for a company whose tree has no grade 4 to start from. The
 * text comes from a free function and is kept, so testo() gives the same string as the label was
 * built with.
 */
#include "amministrazione/h_r_staff_tree_v2/staff_tree_vuoto.h"

#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

// The name goes in as received, between « and »; an empty one leaves «».
QString messaggioStaffTreeVuoto(const QString &azienda) {
    return QStringLiteral("Nessun Dirigente (grado 4) in «") + azienda +
           QStringLiteral("».\n\nL'albero parte dal Dirigente: assegna il grado 4 al titolare o "
                          "al responsabile dal Personale, nella scheda del dipendente.");
}

StaffTreeVuoto::StaffTreeVuoto(const QString &azienda, QWidget *parent)
    : QWidget(parent)
    , m_testo(messaggioStaffTreeVuoto(azienda)) {
    setObjectName(QStringLiteral("staffTreeVuoto"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(24, 24, 24, 24);
    auto *testo = testoConStile(m_testo, TesselFlowTheme::of(parent)->bodyMedium(), this);
    testo->setAlignment(Qt::AlignCenter);
    testo->setWordWrap(true);
    l->addWidget(testo);
}

} // namespace orv
