#pragma once

#include <QWidget>

namespace orv {

// The page of route "utenteResetPasswordV2".
class UtenteResetPasswordV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteResetPasswordV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
