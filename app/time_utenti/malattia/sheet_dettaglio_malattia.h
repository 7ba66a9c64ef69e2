#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/result.h"
#include "platform/db/snapshot.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orv {

// The detail of one sickness absence (by its request id): its period and note,
// and its protocol number, which the server stores.
class SheetDettaglioMalattia : public RiquadroNav {
    Q_OBJECT
public:
    explicit SheetDettaglioMalattia(QString idAssenza, QWidget *parent = nullptr);

private:
    QCoro::Task<void> leggi();
    QCoro::Task<void> salva();
    void mostra();

    QString m_id;
    std::optional<core::Result<db::DocumentSnapshot>> m_doc;
    QLineEdit *m_protocollo = nullptr;
    QVBoxLayout *m_corpo = nullptr;
};

} // namespace orv
