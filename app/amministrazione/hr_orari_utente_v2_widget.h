/*
 * Hosts one PannelloOrariUtenteWidget in the common employee-panel page, opened with an optional
 * record whose copy it keeps.
 */
#pragma once

#include "amministrazione/pagina_pannello_dipendente.h"
#include "backend/schema/info_utenti_record.h"
#include "componenti_a/componenti/hr/pannello_orari_utente/pannello_orari_utente_widget.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orv {

// The page of route "HRorariUtenteV2": an employee's personal hours on their
// own, above the bottom bar.
class HRorariUtenteV2Widget : public PaginaPannelloDipendente {
    Q_OBJECT
public:
    explicit HRorariUtenteV2Widget(
        std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &infoUtenteHRModCredenziali() const {
        return m_infoUtenteHRModCredenziali;
    }
    PannelloOrariUtenteWidget *pannello() const { return m_pannello; }

private:
    // Builds the panel only while m_pannello is null, so a later call with another record leaves
    // the shown one in place.
    void mostra(const std::optional<InfoUtentiRecord> &record) override;

    std::optional<InfoUtentiRecord> m_infoUtenteHRModCredenziali;
    // Becomes null by itself if the panel is destroyed.
    QPointer<PannelloOrariUtenteWidget> m_pannello;
};

} // namespace orv
