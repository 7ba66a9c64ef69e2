/*
 * Builds the grey page with a body above the bottom bar and fills the body from the followed
 * employee record. SeguiDipendente signals each change, aggiorna then either keeps the waiting
 * sign up or removes it and hands the record to the derived page's mostra.
 */
#include "amministrazione/pagina_pannello_dipendente.h"

#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "components/navigazione/stato_query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QVBoxLayout>

namespace orv {

PaginaPannelloDipendente::PaginaPannelloDipendente(std::optional<InfoUtentiRecord> rotta,
                                                   bool segueDocumento, QWidget *parent)
    : QWidget(parent) {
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
    m_segui = new SeguiDipendente(std::move(rotta), segueDocumento, this);
    // This constructor does not call aggiorna itself: it can reach mostra, which is pure virtual
    // and has no implementation until the derived object exists.
    connect(m_segui, &SeguiDipendente::cambiato, this, &PaginaPannelloDipendente::aggiorna);
}

void PaginaPannelloDipendente::aggiorna() {
    if (m_segui->inAttesa()) {
        // Repeated signals during the wait keep the one sign already shown.
        if (!m_attesa) {
            m_attesa = new AttesaStandard(m_corpo);
            m_corpo->layout()->addWidget(m_attesa);
            m_corpo->layout()->setAlignment(m_attesa, Qt::AlignCenter);
        }
        return;
    }
    if (m_attesa) {
        // Hiding takes the sign out of the layout at once, while the deletion waits for the event
        // loop; the QPointer then becomes null by itself.
        m_attesa->hide();
        m_attesa->deleteLater();
    }
    mostra(m_segui->record());
}

} // namespace orv
