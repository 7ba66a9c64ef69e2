#pragma once

#include "backend/schema/documenti_record.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace orv {

// Removes a document's stored file when it lies in a company folder of the
// viewer's archive; never fails (anything else prints a console line).
QCoro::Task<void> _eliminaFileStorage(DocumentiRecord documento);

// "Annulla" / "Elimina": true only for "Elimina".
QCoro::Task<bool> _conferma(QWidget *context, QString testo);

} // namespace orv
