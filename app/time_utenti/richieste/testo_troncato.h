#pragma once

#include <QLabel>

namespace orv {
struct TextStyle;
}

namespace orv {

// A one-line text that is cut with an ellipsis when it does not fit; text()
// keeps the whole text.
class TestoTroncato : public QLabel {
    Q_OBJECT
public:
    explicit TestoTroncato(const QString &testo, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A cut one-line text in a style of the theme.
TestoTroncato *testoTroncato(const QString &testo, const TextStyle &stile, QWidget *parent);

} // namespace orv
