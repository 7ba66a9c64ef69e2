/*
 * Draws and runs two push buttons, one with a label and optional icon, one with an icon alone,
 * whose presses start coroutines. A click enters runPress, which drops presses while busy, awaits
 * a copy of the action and then frees the button if it still exists. For the labelled button,
 * sizeHint asks for room for the full-size label, while painting fits or cuts the label to the
 * width actually given. Its busy state can also be set from outside and swaps the content for a
 * spinner.
 */
#include "tessel_flow/widgets/ff_button_widget.h"

#include "platform/core/cancelled.h"
#include "platform/ui/auto_size_label.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace orv {

namespace {

constexpr int kSpinnerSide = 23;
constexpr int kMinimumLabelSize = 12;

void drawSpinner(QPainter &p, const QRectF &box, const QColor &color, qreal angle) {
    const QRectF ring(box.center().x() - kSpinnerSide / 2.0, box.center().y() - kSpinnerSide / 2.0,
                      kSpinnerSide, kSpinnerSide);
    QPen pen(color, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Half of the 3 px pen lies outside the path, so the 1.5 px inset keeps the stroke within the
    // 23 px square.
    const QRectF arc = ring.adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise. The minus turns the
    // three-quarter arc clockwise as the angle grows: 90 gives a start of -1440.
    p.drawArc(arc, int(-angle * 16), 270 * 16);
}

} // namespace

QPainterPath roundedPath(const QRectF &r, const CornerRadii &c) {
    QPainterPath path;
    // Radii are capped at half the shorter side so that neighbouring corners cannot overlap: in a
    // 100 by 40 box a radius of 30 becomes 20.
    const qreal maxR = std::min(r.width(), r.height()) / 2;
    const qreal tl = std::min(c.topLeft, maxR), tr = std::min(c.topRight, maxR);
    const qreal bl = std::min(c.bottomLeft, maxR), br = std::min(c.bottomRight, maxR);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

FFButtonWidget::FFButtonWidget(const QString &text, AsyncAction onPressed,
                               const FFButtonOptions &options, const FFIcon &icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(onPressed))
    , m_options(options)
    , m_icon(icon) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The focus shows as a ring around the button: its own look stays.
    anelloFuori(this, m_options.borderRadius);
    setEnabled(static_cast<bool>(m_action));
    // An infinite width takes the room the layout can give; a finite or unset one holds the button
    // at its sizeHint.
    if (m_options.width && std::isinf(*m_options.width))
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One turn a second until stopped; a step only repaints, and paintEvent reads the current
    // angle.
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] { runPress(); });
}

void FFButtonWidget::setBusy(bool busy) {
    // runPress sets the flag itself, so a tracker reporting the same press as busy changes nothing
    // here.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

bool FFButtonWidget::hasLabel() const {
    // A font size of 0 marks a button without a label; an unset size still counts as having one.
    return !(m_options.textStyle.fontSize && *m_options.textStyle.fontSize == 0);
}

QColor FFButtonWidget::foregroundColor() const {
    return m_options.textStyle.color.value_or(QColor(0xFF, 0xFF, 0xFF));
}

qreal FFButtonWidget::measuredLabelWidth() const {
    if (!hasLabel() || text().isEmpty())
        return 0;
    // Measured at the style's own size, before any shrinking, because sizeHint asks for room with
    // it.
    return QFontMetricsF(m_options.textStyle.toFont()).horizontalAdvance(text());
}

QRect FFButtonWidget::contentRect() const {
    return rect().marginsRemoved(m_options.padding);
}

int FFButtonWidget::labelPixelSize() const {
    const QFont f = m_options.textStyle.toFont();
    // pixelSize() is -1 for a font sized in points, hence the 14 px fallback.
    const int start = f.pixelSize() > 0 ? f.pixelSize() : 14;
    int available = contentRect().width();
    if (!m_icon.isNull())
        available -=
            int(m_icon.size) + m_options.iconPadding.left() + m_options.iconPadding.right();
    // The lower bound never exceeds the start: a 16 px label gets 12, a 10 px one gets 10.
    return ui::fitPixelSize(text(), f, available, start, std::min(start, kMinimumLabelSize));
}

QString FFButtonWidget::shownLabel() const {
    if (!hasLabel())
        return {};
    QFont f = m_options.textStyle.toFont();
    f.setPixelSize(labelPixelSize());
    // Has to reserve the same icon room as labelPixelSize, or the text would be cut for another
    // width than it was fitted to. In a very narrow button the rest can be negative, hence the
    // clamp to 0.
    int available = contentRect().width();
    if (!m_icon.isNull())
        available -=
            int(m_icon.size) + m_options.iconPadding.left() + m_options.iconPadding.right();
    return QFontMetrics(f).elidedText(text(), Qt::ElideRight, std::max(0, available));
}

QSize FFButtonWidget::sizeHint() const {
    const int h = qRound(m_options.height);
    if (m_options.width && !std::isinf(*m_options.width))
        return {qRound(*m_options.width), h};
    // A 50.2 px label rounds up to 51; with 16 px of padding on both sides that makes 83, and a 20
    // px icon with 8 px of its own padding brings it to 111.
    int w =
        int(std::ceil(measuredLabelWidth())) + m_options.padding.left() + m_options.padding.right();
    if (!m_icon.isNull())
        w += int(m_icon.size) + m_options.iconPadding.left() + m_options.iconPadding.right();
    // Never narrower than tall, so a short label or a lone icon still gets at least a square.
    return {std::max(w, h), h};
}

QSize FFButtonWidget::minimumSizeHint() const {
    // A stretching button may be squeezed below its label's width; the label then shrinks or is
    // cut when painted.
    if (m_options.width && std::isinf(*m_options.width))
        return {0, qRound(m_options.height)};
    return sizeHint();
}

void FFButtonWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = roundedPath(box, m_options.borderRadius);
    // One look in every state: a disabled button keeps its colours and only
    // stops reacting.
    p.fillPath(shape, m_options.color);
    const QColor fg = foregroundColor();
    if (isDown()) {
        QColor overlay = fg;
        overlay.setAlpha(0x1F);
        p.fillPath(shape, overlay);
    }
    if (m_options.borderSide && m_options.borderSide->width > 0) {
        // The outline is pulled in by half its width, as the pen straddles the path and the
        // widget's edge would clip the outer half.
        const qreal bw = m_options.borderSide->width;
        p.setPen(QPen(m_options.borderSide->color, bw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(
            roundedPath(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), m_options.borderRadius));
    }
    const QRect content = contentRect();
    // Only label and icon give way to the spinner; sizeHint ignores the flag, so the layout does
    // not jump.
    if (m_busy) {
        drawSpinner(p, content, fg, m_spin.currentValue().toReal());
        return;
    }
    const QString label = shownLabel();
    qreal x = content.left();
    qreal contentWidth = 0;
    QFont f = m_options.textStyle.toFont();
    f.setPixelSize(labelPixelSize());
    const qreal labelWidth = label.isEmpty() ? 0 : QFontMetricsF(f).horizontalAdvance(label);
    const qreal iconBox = m_icon.isNull() ? 0
                                          : m_icon.size + m_options.iconPadding.left() +
                                                m_options.iconPadding.right();
    contentWidth = iconBox + labelWidth;
    // Icon and label are centred as one block: 28 px of icon box and 72 px of text in 200 px of
    // content start 50 px in.
    x = content.left() + (content.width() - contentWidth) / 2;
    if (!m_icon.isNull()) {
        const QColor iconColor = m_icon.color.value_or(fg);
        const QPixmap pm = iconPixmap(m_icon.name, m_icon.size, iconColor, devicePixelRatioF());
        const qreal y = content.top() + (content.height() - m_icon.size) / 2;
        p.drawPixmap(QPointF(x + m_options.iconPadding.left(), y), pm);
        x += iconBox;
    }
    if (!label.isEmpty()) {
        p.setFont(f);
        p.setPen(fg);
        // The extra pixel leaves slack for a fractional text width.
        p.drawText(QRectF(x, content.top(), labelWidth + 1, content.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
    }
}

QCoro::Task<void> FFButtonWidget::runPress() {
    if (m_busy || !m_action)
        co_return;
    QPointer<FFButtonWidget> self(this);
    // The action is copied into this frame: the button may go away while it
    // runs.
    AsyncAction action = m_action;
    // Set before the await, so a second click during the run returns at the top.
    m_busy = true;
    m_spin.start();
    update();
    try {
        co_await action();
    } catch (const std::exception &e) {
        qWarning("button action failed: %s", e.what());
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        qWarning("button action failed");
    }
    // The button may have been deleted during the await, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_busy = false;
    m_spin.stop();
    update();
}

TesselFlowIconButton::TesselFlowIconButton(const Settings &settings, AsyncAction onPressed,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(onPressed)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    anelloFuori(this, CornerRadii::all(settings.borderRadius.value_or(0)));
    setEnabled(static_cast<bool>(m_action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSettings(settings);
    connect(this, &QAbstractButton::clicked, this, [this] { runPress(); });
}

void TesselFlowIconButton::setSettings(const Settings &settings) {
    m_settings = settings;
    // An icon without its own colour takes the palette's button text colour, resolved here and
    // kept for painting.
    m_iconColor = settings.icon.color.value_or(palette().color(QPalette::ButtonText));
    setAccessibleName(settings.icon.name);
    // sizeHint depends on the icon and button sizes, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize TesselFlowIconButton::sizeHint() const {
    // Without a set size the icon gets 8 px on each side: a 24 px icon makes a 40 px button.
    const int side = qRound(m_settings.buttonSize.value_or(m_settings.icon.size + 16));
    return {side, side};
}

void TesselFlowIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = m_settings.borderRadius.value_or(0);
    const qreal bw = m_settings.borderWidth.value_or(0);
    // With a 2 px border on a 40 px button the path runs from 1 to 39, so the stroke covers
    // exactly 0 to 40.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    if (m_settings.fillColor)
        p.fillPath(shape, *m_settings.fillColor);
    const QColor iconColor = m_iconColor;
    if (isDown()) {
        QColor overlay = iconColor;
        overlay.setAlpha(0x1F);
        p.fillPath(shape, overlay);
    }
    if (bw > 0) {
        const QColor border = m_settings.borderColor.value_or(Qt::transparent);
        p.setPen(QPen(border, bw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    const qreal s = m_settings.icon.size;
    const QPixmap pm = iconPixmap(m_settings.icon.name, s, iconColor, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - s) / 2, (height() - s) / 2), pm);
}

QCoro::Task<void> TesselFlowIconButton::runPress() {
    if (m_busy || !m_action)
        co_return;
    QPointer<TesselFlowIconButton> self(this);
    AsyncAction action = m_action;
    // This flag only drops further presses; painting does not look at it, so the icon stays
    // visible during the run.
    m_busy = true;
    try {
        co_await action();
    } catch (const std::exception &e) {
        qWarning("icon button action failed: %s", e.what());
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        qWarning("icon button action failed");
    }
    if (!self)
        co_return;
    m_busy = false;
}

} // namespace orv
