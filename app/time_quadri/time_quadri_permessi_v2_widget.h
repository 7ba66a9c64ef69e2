#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeQuadriPermessiV2".
class TimeQuadriPermessiV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriPermessiV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
