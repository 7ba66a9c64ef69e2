#pragma once

#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "cucina_operatori/giorno_cucina.h"
#include "tessel_flow/utils/date_time_range.h"

#include <optional>

class QVBoxLayout;

namespace orv {

// The day's counters of one kitchen, one row ("conteggio_" + name) per dish
// ordered at least once.
class ConteggiGiornoCucina : public ContenutoGiornoCucina {
    Q_OBJECT
public:
    ConteggiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent = nullptr);
    void impostaGiorno(const DateTimeRange &giorno) override;
    const std::optional<QList<App2OrdiniRaggruppatiRecord>> &contatori() const {
        return m_contatori;
    }

private:
    void disegna();
    void aggiungiRighe(QWidget *lista, QVBoxLayout *l);

    std::optional<QList<App2OrdiniRaggruppatiRecord>> m_contatori;
};

// The page of route "ChefListaOrdiniV2": "Ordini della Giornata", the
// calendar (weeks from Monday), the day's counts, the kitchen bar.
class ChefListaOrdiniV2Widget : public PaginaGiornoCucina {
    Q_OBJECT
public:
    explicit ChefListaOrdiniV2Widget(QWidget *parent = nullptr);
    ConteggiGiornoCucina *conteggi() const {
        return qobject_cast<ConteggiGiornoCucina *>(contenuto());
    }
};

} // namespace orv
