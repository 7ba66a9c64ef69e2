#pragma once

#include <QWidget>

namespace orv {

// The page of route "ChefMenuV2".
class ChefMenuV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefMenuV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
