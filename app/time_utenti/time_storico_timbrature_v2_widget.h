#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;

namespace orv {

class AuthUserStreamWidget;

// The live days of one employee's month in `timeComputoGiornaliero`, oldest
// first. With no number (0) or no company it runs no query and gives at once
// an empty list: number 0 selects nobody's days.
core::Stream<QList<TimeComputoGiornalieroRecord>> giorniDelMese(const QString &azienda, int numero,
                                                                int mese, int anno);

// The page of route "timeStoricoTimbratureV2": one month of clock-ins with
// its summary. Elements: "storico_mese" (the month label),
// "storico_mese_precedente", "storico_mese_successivo", "storico_vuoto",
// "storico_riepilogo", "giorno_<document id>" per row.
class TimeStoricoTimbratureV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeStoricoTimbratureV2Widget(QWidget *parent = nullptr);

    int mese() const { return m_mese; }
    int anno() const { return m_anno; }

private:
    void cambiaMese(int passo);
    void mostraMese();
    QWidget *corpo(QWidget *context);

    int m_mese;
    int m_anno;
    QLabel *m_etichetta = nullptr;
    QWidget *m_postoCorpo = nullptr;
    AuthUserStreamWidget *m_corpo = nullptr;
};

} // namespace orv
