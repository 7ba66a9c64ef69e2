#pragma once

#include <QWidget>

namespace orv {

// The page of route "MieiDocumenti".
class MieiDocumentiPage : public QWidget {
    Q_OBJECT
public:
    explicit MieiDocumentiPage(QWidget *parent = nullptr);
};

} // namespace orv
