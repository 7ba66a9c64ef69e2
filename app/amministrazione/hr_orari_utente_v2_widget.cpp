#include "amministrazione/hr_orari_utente_v2_widget.h"

#include <QLayout>

namespace orv {

HRorariUtenteV2Widget::HRorariUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali, QWidget *parent)
    : PaginaPannelloDipendente(infoUtenteHRModCredenziali, false, parent)
    , m_infoUtenteHRModCredenziali(std::move(infoUtenteHRModCredenziali)) {
    aggiorna();
}

void HRorariUtenteV2Widget::mostra(const std::optional<InfoUtentiRecord> &record) {
    // The record is decided once: the page shows the record it was opened with.
    if (!m_pannello) {
        m_pannello = new PannelloOrariUtenteWidget(record, true, corpo());
        corpo()->layout()->addWidget(m_pannello);
    }
}

} // namespace orv
