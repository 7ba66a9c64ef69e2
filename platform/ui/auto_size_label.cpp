/*
 * Draws one line of text at a size chosen to fit the widget's width. The fitted size is not
 * stored: painting works it out again from the current text, font and width, so a new width needs
 * no handling of its own.
 */
#include "platform/ui/auto_size_label.h"

#include "platform/core/text_direction.h"

#include <QFontMetricsF>
#include <QPainter>

namespace orv::ui {

namespace {

// pixelSize() is -1 for a font set in points; those are converted at 96 dots per inch, so 12
// points give 16 pixels.
int startSize(const QFont &f) {
    return f.pixelSize() > 0 ? f.pixelSize() : std::max(1, qRound(f.pointSizeF() * 4 / 3));
}

} // namespace

int fitPixelSize(const QString &text, const QFont &font, int width, int start, int minimum,
                 int step) {
    // A step of zero would never end the loop.
    step = std::max(1, step);
    QFont f = font;
    for (int size = start; size >= minimum; size -= step) {
        f.setPixelSize(size);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            return size;
    }
    // Steps can jump over the minimum: from 20 down to 11 by 4, the sizes 20, 16 and 12 are tried,
    // then 11 is returned unmeasured.
    return minimum;
}

AutoSizeLabel::AutoSizeLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(core::withoutDirectionalControls(text))
    , m_font(font()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AutoSizeLabel::setText(const QString &text) {
    m_text = core::withoutDirectionalControls(text);
    updateGeometry();
    update();
}

void AutoSizeLabel::setTextFont(const QFont &font) {
    m_font = font;
    updateGeometry();
    update();
}

void AutoSizeLabel::setColor(const QColor &color) {
    m_color = color;
    update();
}

void AutoSizeLabel::setMinimumFontSize(int pixels) {
    m_minimum = pixels;
    update();
}

void AutoSizeLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

int AutoSizeLabel::fittedPixelSize() const {
    const int start = startSize(m_font);
    // A font that starts below the minimum keeps its size: 10 pixels with a minimum of 12 stays at
    // 10.
    return fitPixelSize(m_text, m_font, width(), start, std::min(start, m_minimum));
}

QString AutoSizeLabel::shownText() const {
    QFont f = m_font;
    f.setPixelSize(fittedPixelSize());
    return QFontMetrics(f).elidedText(m_text, Qt::ElideRight, width());
}

QSize AutoSizeLabel::sizeHint() const {
    const QFontMetrics fm(m_font);
    // The fit is tested with fractional widths; the extra pixel makes up for rounding here.
    return {fm.horizontalAdvance(m_text) + 1, fm.height()};
}

QSize AutoSizeLabel::minimumSizeHint() const {
    QFont f = m_font;
    f.setPixelSize(std::min(startSize(m_font), m_minimum));
    return {0, QFontMetrics(f).height()};
}

void AutoSizeLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QFont f = m_font;
    f.setPixelSize(fittedPixelSize());
    p.setFont(f);
    p.setPen(m_color);
    p.drawText(rect(), int(m_alignment | Qt::TextSingleLine), shownText());
}

} // namespace orv::ui
