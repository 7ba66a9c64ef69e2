#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeCalendarioV2".
class TimeCalendarioV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeCalendarioV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
