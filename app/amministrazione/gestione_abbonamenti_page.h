#pragma once

#include <QWidget>

namespace orv {

// The page of route "GestioneAbbonamenti".
class GestioneAbbonamentiPage : public QWidget {
    Q_OBJECT
public:
    explicit GestioneAbbonamentiPage(QWidget *parent = nullptr);
};

} // namespace orv
