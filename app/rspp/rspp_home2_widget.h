#pragma once

#include <QWidget>

namespace orv {

// The page of route "RsppHome2".
class RsppHome2Widget : public QWidget {
    Q_OBJECT
public:
    explicit RsppHome2Widget(QWidget *parent = nullptr);
};

} // namespace orv
