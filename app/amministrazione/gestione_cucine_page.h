#pragma once

#include <QWidget>

namespace orv {

// The page of route "GestioneCucine".
class GestioneCucinePage : public QWidget {
    Q_OBJECT
public:
    explicit GestioneCucinePage(QWidget *parent = nullptr);
};

} // namespace orv
