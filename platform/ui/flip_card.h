#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace orv::ui {

// Two faces in one place; flip() turns the card around its vertical axis to
// show the other face. A click flips it when flipOnTouch is set; the card is
// then a Tab stop as well, and Space or Enter on it flip it as a click does
// (once while held); turned so onto a face with controls, the focus goes to
// the first of them.
class FlipCard : public QWidget {
    Q_OBJECT
public:
    FlipCard(QWidget *front, QWidget *back, QWidget *parent = nullptr);

    void flip();
    // Shows a face at once, without the turn.
    void setFrontShown(bool front);
    bool isFrontShown() const { return m_front; }
    bool isFlipping() const { return m_animation.state() == QAbstractAnimation::Running; }
    void setFlipOnTouch(bool on);
    void setDuration(int ms) { m_animation.setDuration(ms); }
    // Jumps the turn to its end (for tests and reduced motion).
    void finishFlip();

    QSize sizeHint() const override;

Q_SIGNALS:
    void flipped(bool frontShown);
    // A face is about to be shown, by a turn or at once: its owner may bring
    // it up to date first.
    void aboutToShow(bool front);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void showFaces();
    void focusFirstOfFace();

    QPointer<QWidget> m_frontWidget;
    QPointer<QWidget> m_backWidget;
    bool m_front = true;
    bool m_flipOnTouch = false;
    bool m_focusFace = false;
    QVariantAnimation m_animation;
    QPixmap m_from;
    QPixmap m_to;
};

} // namespace orv::ui
