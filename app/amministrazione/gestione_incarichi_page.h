#pragma once

#include <QWidget>

namespace orv {

// The page of route "GestioneIncarichi".
class GestioneIncarichiPage : public QWidget {
    Q_OBJECT
public:
    explicit GestioneIncarichiPage(QWidget *parent = nullptr);
};

} // namespace orv
