#pragma once

#include <QWidget>

namespace orv {

// The page of route "SibeChat".
class SibeChatWidget : public QWidget {
    Q_OBJECT
public:
    explicit SibeChatWidget(QWidget *parent = nullptr);
};

} // namespace orv
