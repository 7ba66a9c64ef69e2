#pragma once

#include <QWidget>

namespace orv {

// The page of route "privacySibe".
class PrivacySibeWidget : public QWidget {
    Q_OBJECT
public:
    explicit PrivacySibeWidget(QWidget *parent = nullptr);
};

} // namespace orv
