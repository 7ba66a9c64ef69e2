#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeQuadriTrasferteV2".
class TimeQuadriTrasferteV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriTrasferteV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
