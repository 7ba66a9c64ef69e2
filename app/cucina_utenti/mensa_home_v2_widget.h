#pragma once

#include <QWidget>

namespace orv {

// The page of route "mensaHomeV2".
class MensaHomeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaHomeV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
