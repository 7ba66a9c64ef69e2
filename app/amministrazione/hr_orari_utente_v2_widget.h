#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "HRorariUtenteV2".
class HRorariUtenteV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRorariUtenteV2Widget(
        std::optional<InfoUtentiRecord> infoUtenteHRModCredenziali = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &infoUtenteHRModCredenziali() const {
        return m_infoUtenteHRModCredenziali;
    }

private:
    std::optional<InfoUtentiRecord> m_infoUtenteHRModCredenziali;
};

} // namespace orv
