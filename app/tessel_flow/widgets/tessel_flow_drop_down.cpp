/*
 * Draws the closed drop-down box and, when it is opened, a menu laid over its whole window. The
 * box creates the menu and keeps a guarded pointer to it, so at most one is open at a time. Clicks
 * and keys in the menu return to the box through entryActivated, and the subclass's activate
 * changes the value and either closes the menu or refreshes it. Entries ask the box for style,
 * label and tick, so the menu must not outlive the box.
 */
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// Placement multiplies this by the number of entries, which holds because DropDownEntry fixes its
// height to the same value.
constexpr int kEntryHeight = kDropDownEntryHeight;
// Entries the room below must show before the menu would rather open upward.
constexpr int kFewEntries = 3;
// Room kept between the menu and the window's edge, for its shadow.
constexpr int kWindowMargin = 8;

// One row of the open menu. It asks the box for its tick at each paint, so a changed value needs
// no more than a repaint.
class DropDownEntry : public QAbstractButton {
public:
    DropDownEntry(DropDownBox *box, int index, QWidget *parent)
        : QAbstractButton(parent)
        , m_box(box)
        , m_index(index) {
        setObjectName(QStringLiteral("dropdown_option_%1").arg(index));
        setFixedHeight(kEntryHeight);
        // The keyboard focus stays on the menu layer, which handles the arrows; an entry taking it
        // on a click would cut them off.
        setFocusPolicy(Qt::NoFocus);
        setText(box->optionLabel(index));
    }

    QSize sizeHint() const override {
        const QFontMetrics fm(m_box->style().textStyle.toFont());
        int w = fm.horizontalAdvance(text()) + m_box->style().margin.left() +
                m_box->style().margin.right();
        // Room for the tick square and the gap after it, matching the shift of x in paintEvent.
        if (m_box->isMultiSelect())
            w += 18 + 16;
        return {w, kEntryHeight};
    }

    bool isTicked() const { return m_box->isTicked(m_index); }

    // The entry the arrow keys are on, which Space or Enter would pick.
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) {
        if (current == m_current)
            return;
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const DropDownStyle &s = m_box->style();
        qreal x = s.margin.left();
        const QColor textColor = s.textStyle.color.value_or(QColor(0, 0, 0));
        if (m_current) {
            // As a menu marks its active entry: a tint of the text colour.
            QColor tint = textColor;
            tint.setAlpha(0x1F);
            p.fillRect(rect(), tint);
        }
        if (m_box->isMultiSelect()) {
            // Centred in the row: at a height of 48 the square starts at (48 - 18) / 2 = 15.
            const QRectF tick(x, (height() - 18) / 2.0, 18, 18);
            if (isTicked()) {
                QPainterPath path;
                path.addRoundedRect(tick, 2, 2);
                p.fillPath(path, textColor);
                // The mark takes the menu's fill colour, so it looks cut out of the square.
                QPen pen(s.fillColor, 2);
                p.setPen(pen);
                p.drawPolyline(
                    QPolygonF({tick.topLeft() + QPointF(4, 9), tick.topLeft() + QPointF(7.5, 12.5),
                               tick.topLeft() + QPointF(14, 5.5)}));
            } else {
                p.setPen(QPen(textColor, 2));
                p.setBrush(Qt::NoBrush);
                // Moving in by half the 2 pixel pen gives the empty square the same outer size as
                // the filled one.
                p.drawRoundedRect(tick.adjusted(1, 1, -1, -1), 2, 2);
            }
            x += 18 + 16;
        }
        p.setFont(s.textStyle.toFont());
        p.setPen(textColor);
        p.drawText(QRectF(x, 0, width() - x - s.margin.right(), height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }

private:
    DropDownBox *m_box;
    int m_index;
    bool m_current = false;
};

// The open menu's card: the fill colour with corners of radius 4.
class MenuPanel : public QWidget {
public:
    MenuPanel(const QColor &fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, m_fill);
    }
    // An ignored press would pass on to the menu layer, which closes on a press. Accepting it here
    // keeps the menu open when the card itself is hit.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    QColor m_fill;
};

} // namespace

// Works in window coordinates. In a window 600 high, a box at y 500 and 48 high leaves 44 below
// and 492 above, so five entries (240) open upward from y 260. With the box at y 300 there are 244
// below, more than three entries need, so ten entries (480) stay below and scroll within 244.
DropDownMenuPlacement placeDropDownMenu(const QRect &box, const QSize &window, int entryCount,
                                        int menuWidth) {
    const int full = std::max(0, entryCount) * kEntryHeight;
    const int few = std::min(std::max(0, entryCount), kFewEntries) * kEntryHeight;
    const int top = box.y() + box.height();
    const int roomBelow = window.height() - kWindowMargin - top;
    const int roomAbove = box.y() - kWindowMargin;
    // The menu keeps the box's left edge, so it is cut at the window's right edge instead of being
    // shifted; the floor avoids a negative width.
    const int width = std::max(0, std::min(menuWidth, window.width() - box.x()));
    if (full > roomBelow && roomBelow < few && roomAbove > roomBelow) {
        const int h = std::min(full, roomAbove);
        return {QRect(box.x(), box.y() - h, width, h), true};
    }
    // Even a tiny room shows one whole entry.
    const int h = std::min(full, std::max(roomBelow, kEntryHeight));
    return {QRect(box.x(), top, width, h), false};
}

// The open menu: a transparent layer over the window that closes the menu on
// a press outside, holding the panel of entries by the box.
class DropDownMenu : public QWidget {
public:
    // Entries are created before the panel is placed, because their size hints decide its width.
    // The geometry is worked out once, from the window's size at opening.
    DropDownMenu(DropDownBox *box, QWidget *host)
        : QWidget(host)
        , m_box(box) {
        setObjectName(QStringLiteral("dropdown_menu"));
        setGeometry(host->rect());
        setFocusPolicy(Qt::StrongFocus);
        m_panel = new MenuPanel(box->style().fillColor, this);
        m_panel->setObjectName(QStringLiteral("dropdown_panel"));
        auto *shadow = new QGraphicsDropShadowEffect(m_panel);
        // Blur and offset grow with the elevation: 2 gives a blur of 6 and an offset of 1.
        shadow->setBlurRadius(box->style().elevation * 3);
        shadow->setOffset(0, box->style().elevation / 2);
        shadow->setColor(QColor(0, 0, 0, 0x50));
        m_panel->setGraphicsEffect(shadow);
        auto *panelLayout = new QVBoxLayout(m_panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(m_panel);
        m_scroll->setObjectName(QStringLiteral("dropdown_scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setFocusPolicy(Qt::NoFocus);
        // Lets the column take the viewport's width, so an entry's tint and click area span the
        // whole panel.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        panelLayout->addWidget(m_scroll);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < box->optionCount(); ++i) {
            auto *entry = new DropDownEntry(box, i, column);
            QObject::connect(entry, &QAbstractButton::clicked, this,
                             [this, i] { m_box->entryActivated(i); });
            // Enter events go to the entries, so the menu must filter them to learn which one the
            // pointer is on.
            entry->installEventFilter(this);
            layout->addWidget(entry);
            m_entries << entry;
        }
        m_scroll->setWidget(column);
        // The panel's card shows through (the scroll area fills its widget).
        column->setAutoFillBackground(false);
        // The menu is at least as wide as the box and grows to its longest entry, as far as the
        // window allows.
        int w = box->width();
        for (QWidget *e : m_entries)
            w = std::max(w, e->sizeHint().width());
        const QRect boxRect(box->mapTo(host, QPoint(0, 0)), box->size());
        DropDownMenuPlacement place =
            placeDropDownMenu(boxRect, host->size(), int(m_entries.size()), w);
        // A scrolling menu keeps its labels clear of the scroll bar.
        if (place.rect.height() < int(m_entries.size()) * kEntryHeight) {
            QScrollBar *bar = m_scroll->verticalScrollBar();
            // The bar's width comes from the style, so it is polished before its size hint is
            // read.
            bar->ensurePolished();
            // Only the width differs in this second call; height and direction do not depend on
            // it, so the menu still scrolls.
            place = placeDropDownMenu(boxRect, host->size(), int(m_entries.size()),
                                      w + bar->sizeHint().width());
        }
        m_panel->setGeometry(place.rect);
        m_panel->setProperty("opensAbove", place.above);
        // The keys start from the chosen entry of a single choice.
        if (!box->isMultiSelect()) {
            // Matched by label, and the first match wins. While the hint is shown nothing matches,
            // so no entry is current.
            const QString chosen = box->valueText();
            for (int i = 0; i < box->optionCount(); ++i)
                if (!chosen.isEmpty() && box->optionLabel(i) == chosen) {
                    moveTo(i, false);
                    break;
                }
        }
    }

    void refresh() {
        for (QWidget *e : m_entries)
            e->update();
    }

    QList<QWidget *> entries() const { return m_entries; }

protected:
    // Presses inside the card are accepted there, so what arrives here is outside it. The layer
    // also covers the box, so pressing the box closes the menu without opening it again.
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        m_box->closeMenu();
    }

    void keyPressEvent(QKeyEvent *event) override {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_box->closeMenu();
            return;
        case Qt::Key_Down:
            // With no current entry (-1) this gives 0, and on the last of five it stays at 4. In
            // an empty menu the result is -1, which moveTo ignores.
            moveTo(std::min(int(m_entries.size()) - 1, m_current + 1));
            return;
        case Qt::Key_Up:
            // With no current entry, Up also lands on the first one.
            moveTo(std::max(0, m_current - 1));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Held down, the key ticks once.
            if (m_current >= 0 && !event->isAutoRepeat())
                m_box->entryActivated(m_current);
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    // The pointer over an entry makes it the current one.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The base call still returns false, so the entry receives the event as well.
        if (event->type() == QEvent::Enter) {
            const int index = int(m_entries.indexOf(static_cast<QWidget *>(watched)));
            if (index >= 0)
                moveTo(index);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Keeps at most one entry current by clearing the old one before marking the new. An index out
    // of range leaves the current entry as it is.
    void moveTo(int index, bool scroll = true) {
        if (index < 0 || index >= m_entries.size())
            return;
        if (m_current >= 0 && m_current < m_entries.size())
            static_cast<DropDownEntry *>(m_entries[m_current])->setCurrent(false);
        m_current = index;
        static_cast<DropDownEntry *>(m_entries[index])->setCurrent(true);
        if (scroll)
            m_scroll->ensureWidgetVisible(m_entries[index], 0, 0);
    }

    DropDownBox *m_box;
    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    // Holds DropDownEntry objects in option order, so a position here is also the option's index.
    // The casts in moveTo depend on this.
    QList<QWidget *> m_entries;
    // -1 while no entry is current; Space and Enter then do nothing.
    int m_current = -1;
};

DropDownBox::DropDownBox(const DropDownStyle &style, bool multiSelect, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_multi(multiSelect) {
    // Locked, it takes no keys: no Tab stop that ignores them.
    setFocusPolicy(style.disabled ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A size given by the style is binding for the layout; without one the box may take more width
    // than its hint.
    setSizePolicy(style.width ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  style.height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Its own look stays the same when focused: the focus shows as a ring around it.
    anelloFuori(this, CornerRadii::all(style.borderRadius));
}

// The menu is a child of the window, not of the box, so it would survive the box and keep using
// it. If the window has already destroyed it, the guarded pointer is null and the delete does
// nothing.
DropDownBox::~DropDownBox() {
    delete m_menu.data();
}

QString DropDownBox::shownText() const {
    const QString v = valueText();
    return v.isEmpty() ? m_style.hintText : v;
}

// Does nothing when locked or already open. The pointer is set before the menu is shown, and the
// signal comes last, so listeners find the menu open and holding the focus.
void DropDownBox::openMenu() {
    if (m_style.disabled || m_menu)
        return;
    QWidget *host = window();
    auto *menu = new DropDownMenu(this, host);
    m_menu = menu;
    menu->show();
    // Puts the layer above its sibling widgets, which it must cover to catch presses outside the
    // card.
    menu->raise();
    menu->setFocus();
    Q_EMIT menuOpened();
}

void DropDownBox::closeMenu() {
    if (!m_menu)
        return;
    QWidget *menu = m_menu;
    // Cleared first, so a nested call returns at once and listeners of menuClosed see the menu as
    // closed.
    m_menu = nullptr;
    menu->hide();
    // The call can come from the menu's own key or mouse handler, or from an entry's click, so
    // deleting it at once would destroy an object still in use. Hiding it first makes it vanish
    // without waiting.
    menu->deleteLater();
    setFocus();
    update();
    Q_EMIT menuClosed();
}

void DropDownBox::refreshMenu() {
    // The cast holds because openMenu stores nothing but a DropDownMenu in this pointer.
    if (auto *menu = static_cast<DropDownMenu *>(m_menu.data()))
        menu->refresh();
}

// Common route for clicks and keys. In TesselFlowDropDown a single choice then closes the menu,
// while a multiple choice toggles the entry and leaves it open.
void DropDownBox::entryActivated(int index) {
    activate(index);
}

// A size set in the style wins over the content. Otherwise a text 100 wide with side margins of 12
// gives 100 + 24 + 24 + 8 = 156, the last two for the icon and its gap. The height does not fall
// below 48.
QSize DropDownBox::sizeHint() const {
    const QFontMetrics fm(m_style.textStyle.toFont());
    const int w = m_style.width ? qRound(*m_style.width)
                                : fm.horizontalAdvance(shownText()) + m_style.margin.left() +
                                      m_style.margin.right() + 24 + 8;
    const int h = m_style.height
                      ? qRound(*m_style.height)
                      : std::max(48, fm.height() + m_style.margin.top() + m_style.margin.bottom());
    return {w, h};
}

void DropDownBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame's line lies inside the box: on its edge, half of it would be cut off.
    const qreal margine = m_style.borderWidth / 2;
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(margine, margine, -margine, -margine),
                       m_style.borderRadius, m_style.borderRadius);
    p.fillPath(box, m_style.fillColor);
    if (m_style.borderWidth > 0) {
        p.setPen(QPen(m_style.borderColor, m_style.borderWidth));
        p.drawPath(box);
    }
    const QRect content = rect().marginsRemoved(m_style.margin);
    const qreal iconSize = 24;
    const QColor color = m_style.textStyle.color.value_or(QColor(0, 0, 0));
    p.setFont(m_style.textStyle.toFont());
    p.setPen(color);
    // Keeps 28 pixels for the icon and gap, within the 32 that sizeHint counts, so the text is not
    // elided at the hinted width.
    const QRect textRect = content.adjusted(0, 0, -int(iconSize) - 4, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(shownText(), Qt::ElideRight, textRect.width()));
    // Without a colour of its own the icon takes the text's.
    const QColor iconColor = m_style.icon.color.value_or(color);
    const QPixmap pm = iconPixmap(m_style.icon.name, iconSize, iconColor, devicePixelRatioF());
    // QRect::right() is the last pixel inside, hence the + 1: in a box 200 wide with margins of 12
    // it is 187, so the icon runs from 164 to 188.
    p.drawPixmap(QPointF(content.right() - iconSize + 1, content.center().y() - iconSize / 2 + 0.5),
                 pm);
}

void DropDownBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        openMenu();
}

void DropDownBox::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // After Enter picks from a single choice, the focus returns here while the key may still
        // be down; its repeats must not open the menu again.
        if (!event->isAutoRepeat())
            openMenu();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DropDownBox::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void DropDownBox::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace orv
