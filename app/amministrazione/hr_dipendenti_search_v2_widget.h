#pragma once

#include <QWidget>

namespace orv {

// The page of route "hRDipendentiSearchV2".
class HRDipendentiSearchV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRDipendentiSearchV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
