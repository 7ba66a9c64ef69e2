#pragma once

#include <QWidget>

namespace orv {

// The page of route "utenteLogin".
class UtenteLoginWidget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteLoginWidget(QWidget *parent = nullptr);
};

} // namespace orv
