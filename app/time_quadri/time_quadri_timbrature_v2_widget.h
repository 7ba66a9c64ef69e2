#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeQuadriTimbratureV2".
class TimeQuadriTimbratureV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriTimbratureV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
