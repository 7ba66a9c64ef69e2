#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "platform/core/stream.h"
#include "platform/ui/tab_controller.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class SeguiDipendente;

// The three areas of the employee card, in the order of its tabs.
enum class AreaScheda { credenziali, abitudini, orari };

// The "Incarichi" row of the card's header: the safety roles of the account
// with the record's e-mail (exactly) in the record's company, followed live; "—" without one.
class RigaIncarichi : public QWidget {
    Q_OBJECT
public:
    RigaIncarichi(QString email, QString azienda, QWidget *parent = nullptr);
    QString valoreMostrato() const;

private:
    void mostra(const std::optional<UsersRecord> &account);

    QWidget *m_riga = nullptr;
    core::Subscription m_sottoscrizione;
};

// The card's read-only header: name, number, company, job title, safety
// roles, grade and the two flags.
QWidget *datiInTestaPersona(QWidget *context, const std::optional<InfoUtentiRecord> &record);

// The page of route "HRGestioneUtenteV2": one employee's card with its header,
// the tabs "Credenziali", "Alimentari" and "Orari", and the bottom bar.
class HRGestioneUtenteV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRGestioneUtenteV2Widget(
        std::optional<InfoUtentiRecord> infoUtentiHRGestDipendente = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &infoUtentiHRGestDipendente() const {
        return m_infoUtentiHRGestDipendente;
    }
    ui::TabController *schede() const { return m_schede; }
    QWidget *area() const { return m_area; }

private:
    void aggiorna();
    void corpo(const std::optional<InfoUtentiRecord> &record);
    QWidget *selettoreAree(QWidget *parent);
    void areaScelta(const std::optional<InfoUtentiRecord> &record);

    std::optional<InfoUtentiRecord> m_infoUtentiHRGestDipendente;
    SeguiDipendente *m_segui = nullptr;
    ui::TabController *m_schede = nullptr;
    QWidget *m_postoTesta = nullptr;
    QWidget *m_postoSchede = nullptr;
    QWidget *m_postoArea = nullptr;
    QPointer<QWidget> m_testa;
    QPointer<QWidget> m_barraSchede;
    QPointer<QWidget> m_area;
    std::optional<AreaScheda> m_areaMostrata;
};

} // namespace orv
