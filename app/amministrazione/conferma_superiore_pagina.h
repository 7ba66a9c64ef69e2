#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/dipendente/superiore_scelto.h"
#include "platform/core/stream.h"
#include "platform/db/path.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orv {

class PerimetroDipendenti;

// The page that confirms a chosen manager or head of department for an
// employee: who is assigned to whom, and "CONFERMA", which checks the chosen
// account again, writes both documents in one batch and returns to the
// credentials page with the record read afresh.
class ConfermaSuperiorePagina : public QWidget {
    Q_OBJECT
public:
    ConfermaSuperiorePagina(RuoloSuperiore ruolo, std::optional<InfoUtentiRecord> ricevoUtente,
                            std::optional<db::DocumentReference> riferimento,
                            std::optional<UsersRecord> scelto, QWidget *parent = nullptr);
    ~ConfermaSuperiorePagina() override;

    // The action of "CONFERMA"; true when both documents were written.
    QCoro::Task<bool> conferma();

private:
    void seguiAccount();
    void mostraCorpo();
    QCoro::Task<bool> scrivi();

    RuoloSuperiore m_ruolo;
    std::optional<InfoUtentiRecord> m_ricevoUtente;
    std::optional<db::DocumentReference> m_riferimento;
    std::optional<UsersRecord> m_scelto;
    std::optional<InfoUtentiRecord> m_riletto;
    // The employee's account as the body's live query gives it.
    std::optional<QList<UsersRecord>> m_account;
    bool m_letturaFallita = false;
    bool m_seguito = false;
    // A rebuilt button must not take a second tap while the first one runs.
    bool m_inCorso = false;
    PerimetroDipendenti *m_perimetro = nullptr;
    QVBoxLayout *m_corpo = nullptr;
    core::Subscription m_sottoscrizione;
};

} // namespace orv
