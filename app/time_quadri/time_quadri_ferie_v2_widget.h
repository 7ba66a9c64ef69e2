#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeQuadriFerieV2".
class TimeQuadriFerieV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriFerieV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
