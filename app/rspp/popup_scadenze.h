#pragma once

#include "backend/schema/documenti_record.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QHash>

namespace orv {

// The critical and the expiring documents of the scope, each opening its detail.
class PopupScadenze : public CornicePopup {
    Q_OBJECT
public:
    PopupScadenze(const QList<DocumentiRecord> &documenti, const QHash<QString, QString> &nomi,
                  const QString &etichettaAmbito, QWidget *parent = nullptr);
};

} // namespace orv
