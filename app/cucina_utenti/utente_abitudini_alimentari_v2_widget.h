#pragma once

#include <QWidget>

namespace orv {

// The page of route "utenteAbitudiniAlimentariV2".
class UtenteAbitudiniAlimentariV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteAbitudiniAlimentariV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
