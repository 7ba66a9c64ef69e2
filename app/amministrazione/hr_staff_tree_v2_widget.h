#pragma once

#include <QWidget>

namespace orv {

// The page of route "hRStaffTreeV2".
class HRStaffTreeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRStaffTreeV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
