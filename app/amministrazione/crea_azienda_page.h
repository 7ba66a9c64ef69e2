#pragma once

#include <QWidget>

namespace orv {

// The page of route "CreaAzienda".
class CreaAziendaPage : public QWidget {
    Q_OBJECT
public:
    explicit CreaAziendaPage(QWidget *parent = nullptr);
};

} // namespace orv
