#pragma once

#include <QWidget>

namespace orv {

// The page of route "RevisioneArchivista".
class RevisioneArchivistaPage : public QWidget {
    Q_OBJECT
public:
    explicit RevisioneArchivistaPage(QWidget *parent = nullptr);
};

} // namespace orv
