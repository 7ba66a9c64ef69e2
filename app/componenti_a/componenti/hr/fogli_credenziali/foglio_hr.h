#pragma once

#include "components/navigazione/componenti_condivisi.h"

#include <QCoro/QCoroTask>

namespace orv {

// A white sheet of fixed height with rounded top corners.
class FoglioHR : public RiquadroNav {
    Q_OBJECT
public:
    explicit FoglioHR(int altezza, QWidget *parent = nullptr);
};

// Shows an employee sheet over the window of `context` (transparent, not
// dragged, closed by a tap outside) and waits until it closes.
QCoro::Task<void> apriFoglioHR(QWidget *context, QWidget *foglio);

// "Errore: " and the reason, as a short message.
void mostraErroreHR(QWidget *context, const QString &motivo);

} // namespace orv
