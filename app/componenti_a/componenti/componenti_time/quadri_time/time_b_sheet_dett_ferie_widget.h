#pragma once

#include "backend/schema/ferie_record.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

namespace orv {

class TimeBSheetDettFerieModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// The leave's length and the employee's note, for the approver.
class TimeBSheetDettFerieWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimeBSheetDettFerieWidget(FerieRecord ferieRecord, QWidget *parent = nullptr);
    QString durataMostrata() const;
    QString notaMostrata() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    FerieRecord m_record;
    TimeBSheetDettFerieModel *m_model = nullptr;
    QLabel *m_durata = nullptr;
    QLabel *m_nota = nullptr;
};

// "3 giorni", or "(giorni)" when a day is missing.
QString testoDurataDettaglio(const FerieRecord &record);
// The note as stored, or "(nessuna nota)" when empty.
QString testoNotaDettaglio(const FerieRecord &record);

// Opens the sheet over the window of `context` and waits until it closes.
QCoro::Task<void> apriDettaglioFerie(QWidget *context, FerieRecord ferieRecord);

} // namespace orv
