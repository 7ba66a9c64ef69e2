#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "HRabitudiniAlimentariV2".
class HRabitudiniAlimentariV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRabitudiniAlimentariV2Widget(
        std::optional<InfoUtentiRecord> utenteInfoHRDieta = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &utenteInfoHRDieta() const { return m_utenteInfoHRDieta; }

private:
    std::optional<InfoUtentiRecord> m_utenteInfoHRDieta;
};

} // namespace orv
