#pragma once

#include "tessel_flow/utils/tessel_flow_model.h"

#include <QWidget>

namespace orv {

class BackModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// A 40 by 40 circle around a back arrow; a click goes back one page (or to
// "/" when there is none).
class BackWidget : public QWidget {
    Q_OBJECT
public:
    explicit BackWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    BackModel *m_model = nullptr;
};

// Closes what is on top of `context` (the sheet holding it, else its page)
// and then pushes the named route on the router that `context` belonged to.
void chiudiEVai(QWidget *context, const QString &nomeRotta);

} // namespace orv
