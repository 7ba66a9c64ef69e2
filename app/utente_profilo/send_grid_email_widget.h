#pragma once

#include <QWidget>

namespace orv {

// The page of route "sendGridEmail".
class SendGridEmailWidget : public QWidget {
    Q_OBJECT
public:
    explicit SendGridEmailWidget(QWidget *parent = nullptr);
};

} // namespace orv
