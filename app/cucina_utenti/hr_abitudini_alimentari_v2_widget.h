#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace orv {

class SeguiDipendente;

// The page of route "HRabitudiniAlimentariV2": one person's eating habits as
// read when the route opened, above the bottom bar.
class HRabitudiniAlimentariV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRabitudiniAlimentariV2Widget(
        std::optional<InfoUtentiRecord> utenteInfoHRDieta = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &utenteInfoHRDieta() const { return m_utenteInfoHRDieta; }

private:
    void aggiorna();

    std::optional<InfoUtentiRecord> m_utenteInfoHRDieta;
    SeguiDipendente *m_segui = nullptr;
    QScrollArea *m_scorrimento = nullptr;
    bool m_mostrato = false;
};

} // namespace orv
