#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/dipendente/superiore_scelto.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "platform/core/stream.h"
#include "platform/ui/long_list.h"

#include <optional>

class QVBoxLayout;

namespace orv {

// The sheet of the people of the employee's company who may become the
// employee's superior, live. A tap opens the confirmation page and closes the
// sheet; nothing is written here. Only the rows in view are built: a company
// may hold hundreds of them.
class HRlistaSuperioriWidget : public FoglioHR {
    Q_OBJECT
public:
    HRlistaSuperioriWidget(RuoloSuperiore ruolo, InfoUtentiRecord ricevoUtente,
                           QWidget *parent = nullptr);

    // The row widgets that exist (those in view), in order.
    QList<QWidget *> righe() const { return m_vista->rowWidgets(); }
    ui::LongListView *vista() const { return m_vista; }

private:
    void mostra();
    void scegli(const UsersRecord &persona);
    QWidget *riga(const UsersRecord &persona, QWidget *parent);

    RuoloSuperiore m_ruolo;
    InfoUtentiRecord m_utente;
    std::optional<QList<UsersRecord>> m_persone;
    bool m_letturaFallita = false;
    // The waiting, error or empty notice, in place of the list.
    QVBoxLayout *m_area = nullptr;
    ui::KeyedListModel<UsersRecord> *m_modello = nullptr;
    ui::LongListView *m_vista = nullptr;
    core::Subscription m_sottoscrizione;
};

class HRlistaQuadriWidget : public HRlistaSuperioriWidget {
    Q_OBJECT
public:
    explicit HRlistaQuadriWidget(InfoUtentiRecord ricevoUtente, QWidget *parent = nullptr)
        : HRlistaSuperioriWidget(RuoloSuperiore::quadro, std::move(ricevoUtente), parent) {}
};

class HRlistaCapiRWidget : public HRlistaSuperioriWidget {
    Q_OBJECT
public:
    explicit HRlistaCapiRWidget(InfoUtentiRecord ricevoUtente, QWidget *parent = nullptr)
        : HRlistaSuperioriWidget(RuoloSuperiore::capoReparto, std::move(ricevoUtente), parent) {}
};

} // namespace orv
