#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeHRsettingV2".
class TimeHRsettingV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeHRsettingV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
