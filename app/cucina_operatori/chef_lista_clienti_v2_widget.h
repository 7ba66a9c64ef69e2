#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/date_time_range.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orv {

// The day's carts of one kitchen as round tiles ("cliente_" + cart id),
// coloured by state; a tap opens the customer and marks the cart as being
// served.
class ClientiGiornoCucina : public QWidget {
    Q_OBJECT
public:
    ClientiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent = nullptr);
    void impostaGiorno(const DateTimeRange &giorno);
    const std::optional<QList<App2CarrelloRecord>> &carrelli() const { return m_carrelli; }

private:
    void disegna();

    QString m_cucina;
    DateTimeRange m_giorno;
    core::Subscription m_ascolto;
    std::optional<QList<App2CarrelloRecord>> m_carrelli;
    QVBoxLayout *m_corpo = nullptr;
    QPointer<QWidget> m_contenuto;
};

// The page of route "ChefListaClientiV2".
class ChefListaClientiV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefListaClientiV2Widget(QWidget *parent = nullptr);
    ClientiGiornoCucina *clienti() const { return m_clienti; }

private:
    DateTimeRange m_giorno;
    QPointer<ClientiGiornoCucina> m_clienti;
};

} // namespace orv
