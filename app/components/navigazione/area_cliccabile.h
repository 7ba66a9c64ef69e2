#pragma once

#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace orv {

// An area that runs an asynchronous action on a click, without hover or
// splash; further clicks are ignored while the action runs, and a failure of
// the action never leaves the click.
class AreaCliccabile : public QWidget {
    Q_OBJECT
public:
    explicit AreaCliccabile(AsyncAction azione, QWidget *parent = nullptr);
    bool occupata() const { return m_occupata; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> esegui();

    AsyncAction m_azione;
    bool m_premuta = false;
    bool m_occupata = false;
};

} // namespace orv
