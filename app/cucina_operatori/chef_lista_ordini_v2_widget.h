#pragma once

#include <QWidget>

namespace orv {

// The page of route "ChefListaOrdiniV2".
class ChefListaOrdiniV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefListaOrdiniV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
