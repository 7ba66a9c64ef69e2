#pragma once

#include <QWidget>

namespace orv {

// The shared notice of an empty list: an information icon above the message.
class AvvisoListaVuota : public QWidget {
    Q_OBJECT
public:
    explicit AvvisoListaVuota(const QString &messaggio, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace orv
