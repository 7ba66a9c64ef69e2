#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orv {

class SeguiDipendente;

// A routed HR page with one employee panel on its own above the bottom bar:
// the waiting sign stands in the body until the record is decided.
class PaginaPannelloDipendente : public QWidget {
protected:
    PaginaPannelloDipendente(std::optional<InfoUtentiRecord> rotta, bool segueDocumento,
                             QWidget *parent);

    // Call last in the page's constructor: the record may be decided already.
    void aggiorna();
    // The record is decided, or changed while followed: show it in `corpo()`.
    virtual void mostra(const std::optional<InfoUtentiRecord> &record) = 0;

    QWidget *corpo() const { return m_corpo; }

private:
    SeguiDipendente *m_segui = nullptr;
    QWidget *m_corpo = nullptr;
    QPointer<QWidget> m_attesa;
};

} // namespace orv
