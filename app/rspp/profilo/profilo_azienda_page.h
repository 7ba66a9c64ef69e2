#pragma once

#include <QWidget>

namespace orv {

// The page of route "ProfiloAzienda".
class ProfiloAziendaPage : public QWidget {
    Q_OBJECT
public:
    explicit ProfiloAziendaPage(QWidget *parent = nullptr);
};

} // namespace orv
