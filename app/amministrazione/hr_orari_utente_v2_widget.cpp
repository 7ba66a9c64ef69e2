#include "amministrazione/hr_orari_utente_v2_widget.h"

#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "components/navigazione/stato_query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QVBoxLayout>

namespace orv {

HRorariUtenteV2Widget::HRorariUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali, QWidget *parent)
    : QWidget(parent)
    , m_infoUtenteHRModCredenziali(std::move(infoUtenteHRModCredenziali)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 30, 18, 0);
    col->setSpacing(8);
    m_corpo = new QWidget(this);
    new QVBoxLayout(m_corpo);
    m_corpo->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_corpo, 1);
    col->addWidget(new BarraPendingHR({}, this));
    m_segui = new SeguiDipendente(m_infoUtenteHRModCredenziali, false, this);
    connect(m_segui, &SeguiDipendente::cambiato, this, &HRorariUtenteV2Widget::aggiorna);
    aggiorna();
}

void HRorariUtenteV2Widget::aggiorna() {
    if (m_segui->inAttesa()) {
        if (!m_attesa) {
            m_attesa = new AttesaStandard(m_corpo);
            m_corpo->layout()->addWidget(m_attesa);
            m_corpo->layout()->setAlignment(m_attesa, Qt::AlignCenter);
        }
        return;
    }
    if (m_attesa) {
        m_attesa->hide();
        m_attesa->deleteLater();
    }
    // The record is decided once: the page shows the record it was opened with.
    if (!m_pannello) {
        m_pannello = new PannelloOrariUtenteWidget(m_segui->record(), true, m_corpo);
        m_corpo->layout()->addWidget(m_pannello);
    }
}

} // namespace orv
