#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>

#include <QPointer>

class QLabel;
class QPlainTextEdit;

namespace orv {

class BSaddNoteModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}

    // The field lives in the sheet (Qt frees it with the sheet).
    QPointer<QPlainTextEdit> textController;
};

// The sheet in which HR writes, changes or clears the note of an employee's day.
class BSaddNoteWidget : public RiquadroNav {
    Q_OBJECT
public:
    static constexpr int kMassimoCaratteri = 100;

    explicit BSaddNoteWidget(TimeComputoGiornalieroRecord giorno, QWidget *parent = nullptr);
    ~BSaddNoteWidget() override;

private:
    QCoro::Task<void> conferma();
    void limitaTesto();

    TimeComputoGiornalieroRecord m_giorno;
    BSaddNoteModel *m_model = nullptr;
    QPlainTextEdit *m_campo = nullptr;
    QLabel *m_contatore = nullptr;
    QLabel *m_errore = nullptr;
};

} // namespace orv
