#pragma once

#include <QWidget>

namespace orv {

// The page of route "utenteHomeV2".
class UtenteHomeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteHomeV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
