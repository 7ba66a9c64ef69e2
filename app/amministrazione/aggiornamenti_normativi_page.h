#pragma once

#include <QWidget>

namespace orv {

// The page of route "AggiornamentiNormativi".
class AggiornamentiNormativiPage : public QWidget {
    Q_OBJECT
public:
    explicit AggiornamentiNormativiPage(QWidget *parent = nullptr);
};

} // namespace orv
