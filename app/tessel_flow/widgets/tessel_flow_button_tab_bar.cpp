/*
 * Draws a row of buttons that share the bar's width and fades their look when the bound
 * controller's index changes. A click asks the controller to animate to the tab and then calls
 * onTap; the bar's own index moves once the controller's signal reaches indexChanged, which
 * restarts the blend. Ticks of the blend repaint the buttons, which ask the bar for fill, border
 * and label style, all worked out from blendOf.
 */
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orv {

namespace {

constexpr int kMinimumTabHeight = 46;

// Alpha is blended like the other channels, without premultiplying: halfway from transparent black
// to opaque white is a half-transparent mid grey.
QColor lerp(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

qreal lerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}

// One tab. It stores nothing about being chosen and asks the bar for its look on each paint. The
// settings pointer is borrowed from the bar, which is also its parent.
class TabButton : public QAbstractButton {
public:
    TabButton(TesselFlowButtonTabBar *bar, int index, const QString &text,
              const TesselFlowButtonTabBar::Settings *settings)
        : QAbstractButton(bar)
        , m_bar(bar)
        , m_index(index)
        , m_settings(settings) {
        setText(text);
        setObjectName(QStringLiteral("tab_%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QMargins &m = m_settings->buttonMargin;
        const qreal bw = m_settings->borderWidth;
        // The pen is centred on the path, so the box shrinks by half the border: a width of 3
        // takes 1.5 off each side and keeps the stroke inside the margins.
        const QRectF box =
            QRectF(rect().marginsRemoved(m)).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        QPainterPath path;
        path.addRoundedRect(box, m_settings->borderRadius, m_settings->borderRadius);
        p.fillPath(path, m_bar->fillOf(m_index));
        p.setPen(QPen(m_bar->borderColorOf(m_index), bw));
        p.drawPath(path);
        const TextStyle style = m_bar->labelStyleOf(m_index);
        p.setFont(style.toFont());
        p.setPen(style.color.value_or(QColor(0, 0, 0)));
        const QRect textRect = rect().marginsRemoved(m).marginsRemoved(m_settings->labelPadding);
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    TesselFlowButtonTabBar *m_bar;
    int m_index;
    const TesselFlowButtonTabBar::Settings *m_settings;
};

} // namespace

TesselFlowButtonTabBar::TesselFlowButtonTabBar(Settings settings, ui::TabController *controller,
                                               QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings)) {
    m_blend.setStartValue(0.0);
    m_blend.setEndValue(1.0);
    m_blend.setDuration(200);
    // At rest the blend stands at its end: the current tab fully chosen.
    m_blend.setCurrentTime(200);
    connect(&m_blend, &QVariantAnimation::valueChanged, this, [this] {
        for (QAbstractButton *t : m_tabs)
            t->update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The settings must already sit in the member here, because the buttons keep its address.
    rebuildTabs();
    setController(controller);
}

TesselFlowButtonTabBar::~TesselFlowButtonTabBar() = default;

// Setting the same controller again returns early, so its signal is not connected twice. A new
// controller's index is taken over at once, without starting the blend; with null the last index
// stays.
void TesselFlowButtonTabBar::setController(ui::TabController *controller) {
    if (controller == m_controller && controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &ui::TabController::indexChanged, this,
                &TesselFlowButtonTabBar::indexChanged);
        m_current = m_controller->index();
    }
    update();
}

// The tab chosen and the tab left always add up to 1: at v = 0.25 they stand at 0.25 and 0.75, and
// the others at 0. The initial previous index of -1 matches no tab.
qreal TesselFlowButtonTabBar::blendOf(int index) const {
    const qreal v = m_blend.currentValue().toReal();
    if (index == m_current)
        return v;
    if (index == m_previous)
        return 1 - v;
    return 0;
}

QAbstractButton *TesselFlowButtonTabBar::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr;
}

TextStyle TesselFlowButtonTabBar::labelStyleOf(int index) const {
    const qreal t = blendOf(index);
    TextStyle a = m_settings.unselectedLabelStyle;
    a.color = m_settings.unselectedLabelColor;
    TextStyle b = m_settings.labelStyle;
    b.color = m_settings.labelColor;
    // Attributes that cannot be blended, such as the family, switch at the halfway point; size,
    // weight and colour move gradually. Sizes 14 and 18 at t = 0.25 give 15, still in the
    // unselected style.
    TextStyle r = t < 0.5 ? a : b;
    r.fontSize = lerp(a.fontSize.value_or(14), b.fontSize.value_or(14), t);
    r.fontWeight =
        int(std::lround(lerp(a.fontWeight.value_or(400), b.fontWeight.value_or(400), t)));
    r.color = lerp(*a.color, *b.color, t);
    return r;
}

QColor TesselFlowButtonTabBar::fillOf(int index) const {
    return lerp(QColor(0, 0, 0, 0), m_settings.backgroundColor, blendOf(index));
}

QColor TesselFlowButtonTabBar::borderColorOf(int index) const {
    return lerp(m_settings.unselectedBorderColor, m_settings.borderColor, blendOf(index));
}

// A repeated index only repaints. A change in the middle of a blend starts it again from 0, with
// the tab just left as the previous one.
void TesselFlowButtonTabBar::indexChanged(int index) {
    if (index != m_current) {
        m_previous = m_current;
        m_current = index;
        m_blend.stop();
        m_blend.setCurrentTime(0);
        m_blend.start();
    }
    update();
    for (QAbstractButton *t : m_tabs)
        t->update();
}

// Buttons present in both the old and new lists are kept, so the index captured by their click
// handler stays right; texts are then refreshed for all of them.
void TesselFlowButtonTabBar::rebuildTabs() {
    while (m_tabs.size() > m_settings.tabs.size())
        delete m_tabs.takeLast();
    for (int i = int(m_tabs.size()); i < m_settings.tabs.size(); ++i) {
        auto *b = new TabButton(this, i, m_settings.tabs[i], &m_settings);
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            if (m_controller)
                m_controller->animateTo(i);
            if (m_settings.onTap)
                m_settings.onTap(i);
        });
        // Qt does not show a child added to an already visible parent by itself.
        b->show();
        m_tabs << b;
    }
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setText(m_settings.tabs[i]);
    relayout();
}

void TesselFlowButtonTabBar::setTabs(const QStringList &tabs) {
    m_settings.tabs = tabs;
    rebuildTabs();
}

QSize TesselFlowButtonTabBar::sizeHint() const {
    const int h = kMinimumTabHeight + m_settings.labelPadding.top() +
                  m_settings.labelPadding.bottom() + m_settings.buttonMargin.top() +
                  m_settings.buttonMargin.bottom();
    // Widths are measured in the chosen label style plus 24 per tab; this is only a hint, since
    // relayout divides whatever width the bar gets.
    int w = 0;
    for (QAbstractButton *t : m_tabs)
        w += QFontMetrics(m_settings.labelStyle.toFont()).horizontalAdvance(t->text()) + 24;
    return {w, h};
}

void TesselFlowButtonTabBar::resizeEvent(QResizeEvent *) {
    relayout();
}

void TesselFlowButtonTabBar::relayout() {
    if (m_tabs.isEmpty())
        return;
    const int n = int(m_tabs.size());
    for (int i = 0; i < n; ++i) {
        // Both edges come from the full width, so rounding leaves no gap: 100 over 3 tabs gives
        // edges 0, 33, 66 and 100, that is widths of 33, 33 and 34.
        const int x0 = width() * i / n;
        const int x1 = width() * (i + 1) / n;
        m_tabs[i]->setGeometry(x0, 0, x1 - x0, height());
    }
}

} // namespace orv
