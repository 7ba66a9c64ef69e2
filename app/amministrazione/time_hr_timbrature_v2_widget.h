#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeHRTimbratureV2".
class TimeHRTimbratureV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeHRTimbratureV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
