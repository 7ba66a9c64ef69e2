/*
 * Fills the employee page's body with one credentials panel, built at the first record and reused
 * for later ones.
 */
#include "amministrazione/hr_credenziali_utente_v2_widget.h"

#include "componenti_a/componenti/hr/pannello_credenziali_utente/pannello_credenziali_utente_widget.h"

#include <QLayout>

namespace orv {

HRCredenzialiUtenteV2Widget::HRCredenzialiUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali, QWidget *parent)
    : PaginaPannelloDipendente(infoUtenteHRModCredenziali, true, parent)
    , m_infoUtenteHRModCredenziali(std::move(infoUtenteHRModCredenziali)) {
    // The base constructor cannot reach this class's mostra, so the first update waits until here.
    aggiorna();
}

void HRCredenzialiUtenteV2Widget::mostra(const std::optional<InfoUtentiRecord> &record) {
    if (m_pannello) {
        m_pannello->impostaRecord(record);
        return;
    }
    m_pannello = new PannelloCredenzialiUtenteWidget(record, true, corpo());
    corpo()->layout()->addWidget(m_pannello);
}

} // namespace orv
