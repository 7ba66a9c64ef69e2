#pragma once

#include <QWidget>

namespace orv {

// The page of route "utentePrivacyV2".
class UtentePrivacyV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtentePrivacyV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
