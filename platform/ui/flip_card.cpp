#include "platform/ui/flip_card.h"

#include "platform/ui/form_keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <utility>

namespace orv::ui {

FlipCard::FlipCard(QWidget *front, QWidget *back, QWidget *parent)
    : QWidget(parent)
    , m_frontWidget(front)
    , m_backWidget(back) {
    for (QWidget *w : {front, back}) {
        if (w)
            w->setParent(this);
    }
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(400);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_from = {};
        m_to = {};
        showFaces();
        // Turned by the keyboard onto a face with controls: the focus goes to
        // its first one, since Tab passes over a card that holds stops.
        if (std::exchange(m_focusFace, false) && hasFocus())
            focusFirstOfFace();
        Q_EMIT flipped(m_front);
    });
    showFaces();
}

namespace {

bool flipKey(const QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier &&
           (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter);
}

} // namespace

void FlipCard::setFlipOnTouch(bool on) {
    m_flipOnTouch = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    setStopWithControls(this);
}

void FlipCard::flip() {
    if (isFlipping())
        return;
    Q_EMIT aboutToShow(!m_front);
    QWidget *from = m_front ? m_frontWidget : m_backWidget;
    QWidget *to = m_front ? m_backWidget : m_frontWidget;
    if (from)
        m_from = from->grab();
    if (to) {
        to->setGeometry(rect());
        m_to = to->grab();
    }
    m_front = !m_front;
    if (m_frontWidget)
        m_frontWidget->hide();
    if (m_backWidget)
        m_backWidget->hide();
    m_animation.start();
}

void FlipCard::finishFlip() {
    if (isFlipping())
        m_animation.setCurrentTime(m_animation.duration());
}

void FlipCard::setFrontShown(bool front) {
    m_animation.stop();
    Q_EMIT aboutToShow(front);
    m_front = front;
    m_from = {};
    m_to = {};
    showFaces();
}

void FlipCard::showFaces() {
    if (m_frontWidget) {
        m_frontWidget->setGeometry(rect());
        m_frontWidget->setVisible(m_front);
    }
    if (m_backWidget) {
        m_backWidget->setGeometry(rect());
        m_backWidget->setVisible(!m_front);
    }
    update();
}

QSize FlipCard::sizeHint() const {
    QSize s;
    for (QWidget *w : {m_frontWidget.data(), m_backWidget.data()}) {
        if (w)
            s = s.expandedTo(w->sizeHint());
    }
    return s;
}

bool FlipCard::event(QEvent *event) {
    // A face whose content changed asks for a new size: the card has no
    // layout to pass it on, so its own size hint is renewed here.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (!isFlipping())
            showFaces();
    }
    return QWidget::event(event);
}

void FlipCard::paintEvent(QPaintEvent *) {
    if (!isFlipping())
        return;
    const qreal t = m_animation.currentValue().toReal();
    // First half: the old face narrows to nothing; second half: the new face
    // opens out.
    const QPixmap &face = t < 0.5 ? m_from : m_to;
    const qreal scale = std::abs(std::cos(t * M_PI));
    if (face.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(width() / 2.0, 0);
    p.scale(scale, 1.0);
    p.drawPixmap(QPointF(-width() / 2.0, 0), face);
}

void FlipCard::resizeEvent(QResizeEvent *) {
    if (!isFlipping())
        showFaces();
}

void FlipCard::mouseReleaseEvent(QMouseEvent *event) {
    if (m_flipOnTouch && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        flip();
}

} // namespace orv::ui

namespace orv::ui {

void FlipCard::keyPressEvent(QKeyEvent *event) {
    // Keys a face's control left go on up, without turning the card.
    if (!m_flipOnTouch || !hasFocus() || !flipKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key turns the card once.
    event->accept();
    if (!event->isAutoRepeat() && !isFlipping()) {
        m_focusFace = true;
        flip();
    }
}

void FlipCard::focusFirstOfFace() {
    QWidget *face = m_front ? m_frontWidget : m_backWidget;
    if (!face)
        return;
    // The first the reader sees: a face built when the card first turns has
    // its controls at the end of the window's focus chain, not after the face.
    const QList<QWidget *> stops = tabStopsInVisualOrder(face);
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::TabFocusReason);
}

void FlipCard::keyReleaseEvent(QKeyEvent *event) {
    if (m_flipOnTouch && hasFocus() && flipKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace orv::ui
