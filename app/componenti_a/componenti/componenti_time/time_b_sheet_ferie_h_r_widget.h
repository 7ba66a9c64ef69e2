/*
 * Declares a sheet built around one day's record: two coroutines deal with the start and the end
 * of a period, a third confirms it, and a plain method stands beside them. The record comes in by
 * value, so the sheet works on its own m_giorno.
 */
#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_ferie_h_r_model.h"
#include "components/navigazione/componenti_condivisi.h"

#include <QCoro/QCoroTask>

class QHBoxLayout;
class QLabel;

namespace orv {

// The sheet in which HR records an already approved leave for the employee of a day.
class TimeBSheetFerieHRWidget : public RiquadroNav {
    Q_OBJECT
public:
    explicit TimeBSheetFerieHRWidget(TimeComputoGiornalieroRecord giorno,
                                     QWidget *parent = nullptr);

    TimeBSheetFerieHRModel *model() const { return m_model; }

private:
    // These tasks are members, so the sheet must still be alive whenever one resumes and touches a
    // field.
    QCoro::Task<void> scegliInizio();
    QCoro::Task<void> scegliFine();
    QCoro::Task<void> conferma();
    void aggiorna();

    TimeComputoGiornalieroRecord m_giorno;
    // Null until assigned, like the pointers below.
    TimeBSheetFerieHRModel *m_model = nullptr;
    QLabel *m_inizio = nullptr;
    QLabel *m_fine = nullptr;
    QLabel *m_durata = nullptr;
    QLabel *m_contatore = nullptr;
    QHBoxLayout *m_postoInizio = nullptr;
    QHBoxLayout *m_postoFine = nullptr;
    QHBoxLayout *m_postoConferma = nullptr;
    QWidget *m_bottoneInizio = nullptr;
    QWidget *m_bottoneFine = nullptr;
    QWidget *m_bottoneConferma = nullptr;
};

} // namespace orv
