#pragma once

#include <QWidget>

namespace orv {

// The page of route "ChefListaClientiV2".
class ChefListaClientiV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefListaClientiV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
