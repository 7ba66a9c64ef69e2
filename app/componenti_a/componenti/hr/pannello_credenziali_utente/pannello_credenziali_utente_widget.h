#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "platform/core/stream.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace orv {

// One employee's credentials: the operative switch, names, company, level,
// superiors, privacy and dates, and the sheets that change them. It follows
// the employee's HR copy and account live; as a page of its own
// (`comePagina`) it shows its title and leaves when the record is unusable.
class PannelloCredenzialiUtenteWidget : public QWidget {
    Q_OBJECT
public:
    PannelloCredenzialiUtenteWidget(std::optional<InfoUtentiRecord> infoUtente, bool comePagina,
                                    QWidget *parent = nullptr);
    ~PannelloCredenzialiUtenteWidget() override;

    // A new version of the given record (its document changed): the queries
    // follow a new number or company.
    void impostaRecord(std::optional<InfoUtentiRecord> infoUtente);
    // The record the rows show.
    std::optional<InfoUtentiRecord> recordMostrato() const;

private:
    QCoro::Task<void> avvia();
    void aggiornaFlussi();
    void ridisegna();
    QWidget *contenuto(const InfoUtentiRecord &mostrato, const std::optional<UsersRecord> &account);
    QCoro::Task<void> cambiaOperativo(bool valore);
    QCoro::Task<void> apriFoglio(QWidget *foglio);
    QCoro::Task<void> rileggiInfoUtente();

    std::optional<InfoUtentiRecord> m_dato;
    bool m_comePagina;
    std::optional<InfoUtentiRecord> m_memorizzato;
    bool m_nonValido = false;
    std::optional<bool> m_operativo;
    std::optional<QString> m_chiave;
    std::optional<QList<UsersRecord>> m_account;
    bool m_letturaFallita = false;
    std::optional<QList<InfoUtentiRecord>> m_info;
    core::Subscription m_sottoAccount;
    core::Subscription m_sottoInfo;
    core::Subscription m_utenteCorrente;
    QScrollArea *m_scorrimento = nullptr;
};

} // namespace orv
