#pragma once

#include <QWidget>

namespace orv {

// The page of route "listaPastiV2".
class ListaPastiV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ListaPastiV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
