#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "cucina_operatori/giorno_cucina.h"
#include "tessel_flow/utils/date_time_range.h"

#include <optional>

namespace orv {

// The day's carts of one kitchen as round tiles ("cliente_" + cart id),
// coloured by state; a tap opens the customer and marks the cart as being
// served.
class ClientiGiornoCucina : public ContenutoGiornoCucina {
    Q_OBJECT
public:
    ClientiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent = nullptr);
    void impostaGiorno(const DateTimeRange &giorno) override;
    const std::optional<QList<App2CarrelloRecord>> &carrelli() const { return m_carrelli; }

private:
    void disegna();
    QWidget *tileClienti();

    std::optional<QList<App2CarrelloRecord>> m_carrelli;
};

// The page of route "ChefListaClientiV2".
class ChefListaClientiV2Widget : public PaginaGiornoCucina {
    Q_OBJECT
public:
    explicit ChefListaClientiV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
