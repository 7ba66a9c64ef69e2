/*
 * Turns a list of timed fades, moves and scales into one opacity, offset and scale for a given
 * moment, and paints the widget's pixmap with them. The animation acts as a millisecond clock:
 * each tick stores the elapsed time and asks for a repaint, and drawing and bounds both work out
 * the frame from that stored time.
 */
#include "platform/ui/effects.h"

#include <QPainter>

namespace orv::ui {

EffectFrame effectFrameAt(const std::vector<Effect> &effects, int elapsedMs) {
    EffectFrame f;
    for (const Effect &e : effects) {
        // Before its delay an effect already applies its begin value, so a fade from 0 hides the
        // widget while it waits.
        qreal t = 0;
        if (elapsedMs >= e.delayMs + e.durationMs)
            t = 1;
        else if (elapsedMs > e.delayMs && e.durationMs > 0)
            t = qreal(elapsedMs - e.delayMs) / e.durationMs;
        // With delay 100, duration 400 and elapsed 200, t is 0.25 and InOutQuad gives k = 0.125.
        const qreal k = e.curve.valueForProgress(t);
        const QPointF v = e.begin + (e.end - e.begin) * k;
        switch (e.kind) {
        case Effect::Kind::fade:
            f.opacity *= v.x();
            break;
        case Effect::Kind::move:
            f.offset += v;
            break;
        case Effect::Kind::scale:
            f.scale = QPointF(f.scale.x() * v.x(), f.scale.y() * v.y());
            break;
        }
    }
    return f;
}

int effectsDuration(const std::vector<Effect> &effects) {
    int d = 0;
    for (const Effect &e : effects)
        d = std::max(d, e.delayMs + e.durationMs);
    return d;
}

EffectAnimation::EffectAnimation(std::vector<Effect> effects, QObject *parent)
    : QGraphicsEffect(parent)
    , m_effects(std::move(effects)) {
    m_animation.setStartValue(0);
    // End value and duration match and the animation's own easing stays linear, so the value is
    // the elapsed time.
    m_animation.setEndValue(std::max(1, effectsDuration(m_effects)));
    m_animation.setDuration(std::max(1, effectsDuration(m_effects)));
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_elapsed = v.toInt();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &EffectAnimation::completed);
}

void EffectAnimation::forward() {
    // start() does nothing on a running animation, so without this stop a second call would not
    // rewind.
    m_animation.stop();
    m_elapsed = 0;
    m_animation.start();
    update();
}

void EffectAnimation::seek(int elapsedMs) {
    if (isRunning())
        m_animation.setCurrentTime(elapsedMs);
    m_elapsed = std::clamp(elapsedMs, 0, effectsDuration(m_effects));
    update();
}

QRectF EffectAnimation::boundingRectFor(const QRectF &rect) const {
    const EffectFrame f = frame();
    const QPointF c = rect.center();
    const qreal sx = std::max<qreal>(1, std::abs(f.scale.x()));
    const qreal sy = std::max<qreal>(1, std::abs(f.scale.y()));
    QRectF r(c.x() - rect.width() * sx / 2, c.y() - rect.height() * sy / 2, rect.width() * sx,
             rect.height() * sy);
    return r.united(rect.translated(f.offset)).united(rect);
}

void EffectAnimation::draw(QPainter *painter) {
    const EffectFrame f = frame();
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF src(offset, pm.deviceIndependentSize());
    painter->save();
    // Curves that overshoot can take a fade outside 0 to 1.
    painter->setOpacity(painter->opacity() * std::clamp<qreal>(f.opacity, 0, 1));
    const QPointF c = src.center();
    // Translating before scaling keeps the move unscaled: 10 pixels stay 10 at scale 2.
    painter->translate(f.offset);
    painter->translate(c);
    painter->scale(f.scale.x(), f.scale.y());
    painter->translate(-c);
    painter->drawPixmap(offset, pm);
    painter->restore();
}

} // namespace orv::ui
