#pragma once

#include "amministrazione/pagina_pannello_dipendente.h"
#include "backend/schema/info_utenti_record.h"
#include "componenti_a/componenti/hr/pannello_credenziali_utente/pannello_credenziali_utente_widget.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orv {

// The page of route "HRCredenzialiUtenteV2": the credentials panel on its own,
// following the employee's document, above the bottom bar.
class HRCredenzialiUtenteV2Widget : public PaginaPannelloDipendente {
    Q_OBJECT
public:
    explicit HRCredenzialiUtenteV2Widget(
        std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &infoUtenteHRModCredenziali() const {
        return m_infoUtenteHRModCredenziali;
    }
    PannelloCredenzialiUtenteWidget *pannello() const { return m_pannello; }

private:
    void mostra(const std::optional<InfoUtentiRecord> &record) override;

    std::optional<InfoUtentiRecord> m_infoUtenteHRModCredenziali;
    QPointer<PannelloCredenzialiUtenteWidget> m_pannello;
};

} // namespace orv
