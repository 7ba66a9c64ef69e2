/*
 * Shows one person's eating habits in a scroll area, with a fixed bar below it. The constructor
 * builds the frame and starts a SeguiDipendente, whose signal runs aggiorna. That shows a waiting
 * widget until the record has arrived, then swaps in the panel once.
 */
#include "cucina_utenti/hr_abitudini_alimentari_v2_widget.h"

#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "components/navigazione/stato_query.h"
#include "cucina_utenti/pannello_abitudini_utente_widget.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

HRabitudiniAlimentariV2Widget::HRabitudiniAlimentariV2Widget(
    std::optional<InfoUtentiRecord> utenteInfoHRDieta, QWidget *parent)
    : QWidget(parent)
    , m_utenteInfoHRDieta(std::move(utenteInfoHRDieta)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 30, 18, 0);
    col->setSpacing(8);
    m_scorrimento = new QScrollArea(this);
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setFrameShape(QFrame::NoFrame);
    m_scorrimento->viewport()->setAutoFillBackground(false);
    col->addWidget(m_scorrimento, 1);
    col->addWidget(new BarraPendingHR({}, this));
    m_segui = new SeguiDipendente(m_utenteInfoHRDieta, false, this);
    connect(m_segui, &SeguiDipendente::cambiato, this, &HRabitudiniAlimentariV2Widget::aggiorna);
    // The first call fills the scroll area without waiting for a signal.
    aggiorna();
}

void HRabitudiniAlimentariV2Widget::aggiorna() {
    // Once the panel is up, later changes of the record do not replace it.
    if (m_mostrato)
        return;
    QWidget *nuovo = nullptr;
    if (m_segui->inAttesa()) {
        nuovo = new QWidget;
        auto *l = new QVBoxLayout(nuovo);
        l->addWidget(new AttesaStandard(nuovo), 0, Qt::AlignCenter);
    } else {
        m_mostrato = true;
        nuovo = new PannelloAbitudiniUtenteWidget(m_segui->record(), true);
    }
    nuovo->setAutoFillBackground(false);
    // setWidget would delete the old content at once; taking it out first hands it over, so that
    // deleteLater can free it from the event loop.
    QWidget *vecchio = m_scorrimento->takeWidget();
    m_scorrimento->setWidget(nuovo);
    if (vecchio) {
        vecchio->hide();
        vecchio->deleteLater();
    }
}

} // namespace orv
