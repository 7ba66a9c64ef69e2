#pragma once

#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/date_time_range.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orv {

// The day's counters of one kitchen, one row ("conteggio_" + name) per dish
// ordered at least once.
class ConteggiGiornoCucina : public QWidget {
    Q_OBJECT
public:
    ConteggiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent = nullptr);
    void impostaGiorno(const DateTimeRange &giorno);
    const std::optional<QList<App2OrdiniRaggruppatiRecord>> &contatori() const {
        return m_contatori;
    }

private:
    void disegna();

    QString m_cucina;
    DateTimeRange m_giorno;
    core::Subscription m_ascolto;
    std::optional<QList<App2OrdiniRaggruppatiRecord>> m_contatori;
    QVBoxLayout *m_corpo = nullptr;
    QPointer<QWidget> m_contenuto;
};

// The page of route "ChefListaOrdiniV2": "Ordini della Giornata", the
// calendar (weeks from Monday), the day's counts, the kitchen bar.
class ChefListaOrdiniV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefListaOrdiniV2Widget(QWidget *parent = nullptr);
    ConteggiGiornoCucina *conteggi() const { return m_conteggi; }

private:
    DateTimeRange m_giorno;
    QPointer<ConteggiGiornoCucina> m_conteggi;
};

} // namespace orv
