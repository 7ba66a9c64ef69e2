#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

#include <vector>

namespace orv::ui {

// One effect of a widget animation: a fade (opacity), a move (offset in
// pixels) or a scale (factors about the centre), from `begin` to `end` after
// `delayMs`, over `durationMs`, along `curve`. A fade uses x only.
struct Effect {
    enum class Kind { fade, move, scale };
    Kind kind = Kind::fade;
    int delayMs = 0;
    int durationMs = 600;
    QEasingCurve curve = QEasingCurve::InOutQuad;
    QPointF begin;
    QPointF end;

    static Effect fade(int delayMs, int durationMs, qreal begin, qreal end,
                       QEasingCurve curve = QEasingCurve::InOutQuad) {
        return {Kind::fade, delayMs, durationMs, curve, {begin, 0}, {end, 0}};
    }
    static Effect move(int delayMs, int durationMs, QPointF begin, QPointF end,
                       QEasingCurve curve = QEasingCurve::InOutQuad) {
        return {Kind::move, delayMs, durationMs, curve, begin, end};
    }
    static Effect scale(int delayMs, int durationMs, QPointF begin, QPointF end,
                        QEasingCurve curve = QEasingCurve::InOutQuad) {
        return {Kind::scale, delayMs, durationMs, curve, begin, end};
    }
};

// The combined state of a set of effects at one moment.
struct EffectFrame {
    qreal opacity = 1;
    QPointF offset;
    QPointF scale{1, 1};
};

EffectFrame effectFrameAt(const std::vector<Effect> &effects, int elapsedMs);
int effectsDuration(const std::vector<Effect> &effects);

// Draws a widget with a set of effects, driven by its own controller, which
// does not start by itself: forward() runs it from the start.
class EffectAnimation : public QGraphicsEffect {
    Q_OBJECT
public:
    EffectAnimation(std::vector<Effect> effects, QObject *parent = nullptr);

    // Runs the effects from their start.
    void forward();
    // Puts the animation at a moment (ms from its start).
    void seek(int elapsedMs);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    int elapsed() const { return m_elapsed; }
    EffectFrame frame() const { return effectFrameAt(m_effects, m_elapsed); }
    const std::vector<Effect> &effects() const { return m_effects; }

Q_SIGNALS:
    void completed();

protected:
    void draw(QPainter *painter) override;
    QRectF boundingRectFor(const QRectF &rect) const override;

private:
    std::vector<Effect> m_effects;
    QVariantAnimation m_animation;
    int m_elapsed = 0;
};

} // namespace orv::ui
