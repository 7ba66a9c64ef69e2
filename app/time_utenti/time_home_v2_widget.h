#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeHomeV2".
class TimeHomeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeHomeV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
