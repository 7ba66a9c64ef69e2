#pragma once

#include <QWidget>

namespace orv {

// The page of route "utenteCambioEmailV2".
class UtenteCambioEmailV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteCambioEmailV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
