#pragma once

#include <QWidget>

namespace orv {

// The page of route "timeStoricoTimbratureV2".
class TimeStoricoTimbratureV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeStoricoTimbratureV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
