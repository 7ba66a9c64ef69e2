#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/dipendente/superiore_scelto.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "platform/core/stream.h"

#include <optional>

class QVBoxLayout;

namespace orv {

// The sheet of the people of the employee's company who may become the
// employee's superior, live. A tap opens the confirmation page and closes the
// sheet; nothing is written here.
class HRlistaSuperioriWidget : public FoglioHR {
    Q_OBJECT
public:
    HRlistaSuperioriWidget(RuoloSuperiore ruolo, InfoUtentiRecord ricevoUtente,
                           QWidget *parent = nullptr);

    // The rows now shown, in order.
    QList<QWidget *> righe() const { return m_righe; }

private:
    void mostra();
    void scegli(const UsersRecord &persona);
    QWidget *riga(const UsersRecord &persona, QWidget *parent);

    RuoloSuperiore m_ruolo;
    InfoUtentiRecord m_utente;
    std::optional<QList<UsersRecord>> m_persone;
    bool m_letturaFallita = false;
    QVBoxLayout *m_area = nullptr;
    QList<QWidget *> m_righe;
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
