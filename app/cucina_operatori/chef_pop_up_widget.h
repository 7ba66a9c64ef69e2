#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "platform/core/clock.h"
#include "platform/core/stream.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orv {

class SeguiInfoCliente;
template <typename T> class FormFieldController;

// One customer of a kitchen's day: the dishes to prepare, "Completato" and
// the allergies. With the tapped cart, lines, allergies and the state write
// are that cart's customer's; without it, the number and menu time find the
// cart, and the lines and allergies are those of its customer.
// Elements: "riga_ordine" (each line), "bottone_completato", "allergie_chip".
class ClienteCucina : public QWidget {
    Q_OBJECT
public:
    ClienteCucina(QString cucina, std::optional<QDateTime> dataMenu, std::optional<qint64> idUtente,
                  std::optional<QString> nomeUtente, std::optional<App2CarrelloRecord> carrello,
                  QWidget *parent = nullptr);
    ~ClienteCucina() override;

    const std::optional<QList<App2OrdiniRecord>> &righe() const { return m_righe; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void adattaColonna();
    void disegnaRighe();
    void disegnaBottone();
    void disegnaAllergie();
    // Follows the order lines of the customer with this users document (none: nobody).
    void seguiRighe(const std::optional<db::DocumentReference> &utente);
    // Follows the allergies of the customer with this users document (none: nobody).
    void seguiAllergie(const std::optional<db::DocumentReference> &utente);
    QCoro::Task<void> completa();

    QString m_cucina;
    std::optional<QDateTime> m_dataMenu;
    std::optional<qint64> m_idUtente;
    std::optional<App2CarrelloRecord> m_carrello;
    QWidget *m_colonna = nullptr;
    QVBoxLayout *m_postoRighe = nullptr;
    QVBoxLayout *m_postoBottone = nullptr;
    QVBoxLayout *m_postoAllergie = nullptr;
    core::Subscription m_ascoltoRighe;
    core::Subscription m_ascoltoCarrello;
    std::optional<QList<App2OrdiniRecord>> m_righe;
    // Whether lines are followed, and whose (the users path, empty: nobody).
    bool m_righeSeguite = false;
    QString m_utenteRighe;
    // The cart to complete, once read; none read yet, or none found.
    bool m_carrelloLetto = false;
    std::optional<App2CarrelloRecord> m_carrelloAttuale;
    bool m_allergieLette = false;
    // The allergies could not be read (drawn as the read failure, kept
    // across redraws until an answer comes).
    bool m_allergieGuaste = false;
    std::optional<InfoUtentiRecord> m_info;
    QPointer<SeguiInfoCliente> m_seguiInfo;
    // The users document whose allergies m_seguiInfo follows (empty: nobody).
    QString m_utenteAllergie;
    FormFieldController<QStringList> *m_sceltaAllergia = nullptr;
    bool m_completando = false;
    std::unique_ptr<core::TimerToken> m_attesaChiusura;
};

// The page of route "ChefPopUp".
class ChefPopUpWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChefPopUpWidget(std::optional<QDateTime> ordineClienteGiornataDataMenu = std::nullopt,
                             std::optional<qint64> ordineClienteGiornataIdUser = std::nullopt,
                             std::optional<QString> nomeUtente = std::nullopt,
                             std::optional<App2CarrelloRecord> carrelloCliente = std::nullopt,
                             QWidget *parent = nullptr);

    const std::optional<QDateTime> &ordineClienteGiornataDataMenu() const {
        return m_ordineClienteGiornataDataMenu;
    }
    const std::optional<qint64> &ordineClienteGiornataIdUser() const {
        return m_ordineClienteGiornataIdUser;
    }
    const std::optional<QString> &nomeUtente() const { return m_nomeUtente; }
    const std::optional<App2CarrelloRecord> &carrelloCliente() const { return m_carrelloCliente; }
    ClienteCucina *cliente() const { return m_cliente; }

private:
    std::optional<QDateTime> m_ordineClienteGiornataDataMenu;
    std::optional<qint64> m_ordineClienteGiornataIdUser;
    std::optional<QString> m_nomeUtente;
    std::optional<App2CarrelloRecord> m_carrelloCliente;
    QPointer<ClienteCucina> m_cliente;
};

} // namespace orv
