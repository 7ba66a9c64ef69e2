#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "HRGestioneUtenteV2".
class HRGestioneUtenteV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRGestioneUtenteV2Widget(
        std::optional<InfoUtentiRecord> infoUtentiHRGestDipendente = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &infoUtentiHRGestDipendente() const {
        return m_infoUtentiHRGestDipendente;
    }

private:
    std::optional<InfoUtentiRecord> m_infoUtentiHRGestDipendente;
};

} // namespace orv
