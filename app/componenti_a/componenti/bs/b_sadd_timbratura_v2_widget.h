/*
 * Ties one day's record to the time chosen for it: the choice is kept in the model, the row is
 * redrawn from it, and confirming writes it.
 */
#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_model.h"
#include "components/navigazione/componenti_condivisi.h"

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace orv {

// The sheet in which HR adds one clock-in time to an employee's day.
class BSaddTimbraturaV2Widget : public RiquadroNav {
    Q_OBJECT
public:
    explicit BSaddTimbraturaV2Widget(TimeComputoGiornalieroRecord giorno,
                                     QWidget *parent = nullptr);

    BSaddTimbraturaV2Model *model() const { return m_model; }

private:
    QCoro::Task<void> scegliOrario();
    QCoro::Task<void> conferma();
    void mostraRiga();

    TimeComputoGiornalieroRecord m_giorno;
    BSaddTimbraturaV2Model *m_model = nullptr;
    QVBoxLayout *m_postoRiga = nullptr;
    // Replaced at every mostraRiga call, so a pointer to the row must not be kept across one.
    QWidget *m_riga = nullptr;
    QLabel *m_errore = nullptr;
};

} // namespace orv
