/*
 * Draws a group of text chips and lets a click choose one of them. The chosen chip is read from
 * the form controller whenever a chip paints or is measured, so chips keep no state of their own.
 * A click goes to touch, which writes the label to the controller and tells the page; the
 * controller's change signal, whoever caused it, repaints the chips and places them again.
 * Positions are computed by hand: relayout and heightForWidth use the same wrapping rule and must
 * stay in step, or the reserved height no longer fits the rows.
 */
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QPainter>

#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <cmath>

namespace orv {

namespace {

// Borrows both styles from the group's settings and asks the group through a callback whether it
// is chosen. Those settings must keep their address for as long as the chip can paint.
class Chip : public QAbstractButton {
public:
    Chip(const QString &label, std::function<bool()> chosen, const ChipStyle *selected,
         const ChipStyle *unselected, QWidget *parent)
        : QAbstractButton(parent)
        , m_chosen(std::move(chosen))
        , m_selected(selected)
        , m_unselected(unselected) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    const ChipStyle &style() const { return m_chosen() ? *m_selected : *m_unselected; }

    QSize sizeHint() const override {
        const QFontMetricsF fm(style().textStyle.toFont());
        const QFontMetricsF other(m_chosen() ? m_unselected->textStyle.toFont()
                                             : m_selected->textStyle.toFont());
        // Taking the wider of the two styles keeps the neighbours in place when the choice
        // changes: advances of 40.2 and 43.5 give 44 + 26 = 70. The height follows the current
        // style alone, with a floor of 32.
        const qreal w = std::max(fm.horizontalAdvance(text()), other.horizontalAdvance(text()));
        return {int(std::ceil(w)) + 26, std::max(32, int(std::ceil(fm.height())) + 12)};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ChipStyle &s = style();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = s.borderWidth.value_or(0);
        // The outline is centred on its path, so the path moves in by half the border width;
        // otherwise the outer half would be clipped.
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        const QPainterPath path = roundedPath(r, s.borderRadius);
        p.fillPath(path, s.backgroundColor);
        if (bw > 0) {
            p.setPen(QPen(s.borderColor.value_or(Qt::transparent), bw));
            p.drawPath(path);
        }
        const QFont f = s.textStyle.toFont();
        p.setFont(f);
        p.setPen(s.textStyle.color.value_or(QColor(0, 0, 0)));
        // These 24 pixels of padding fit inside the 26 that sizeHint adds, so the label is elided
        // only when the chip is narrower than its hint.
        const QRect textRect = rect().adjusted(12, 0, -12, 0);
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    std::function<bool()> m_chosen;
    const ChipStyle *m_selected;
    const ChipStyle *m_unselected;
};

} // namespace

TesselFlowChoiceChips::TesselFlowChoiceChips(Settings settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_controller(m_settings.controller) {
    auto *scroll = m_settings.wrapped ? nullptr : new QScrollArea(this);
    QWidget *holder = this;
    if (scroll) {
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // relayout sizes the row itself; a resizable scroll area would override that and squeeze
        // the row into the viewport.
        scroll->setWidgetResizable(false);
        scroll->viewport()->setAutoFillBackground(false);
        m_row = new QWidget;
        scroll->setWidget(m_row);
        // setWidget turns the fill on: the row would paint a grey box behind its chips.
        m_row->setAutoFillBackground(false);
        holder = m_row;
    }
    for (int i = 0; i < m_settings.options.size(); ++i) {
        // The style addresses are taken from the member, since the constructor's argument has been
        // moved from and ends with the call.
        auto *chip = new Chip(
            m_settings.options[i].label, [this, i] { return isChosen(i); },
            &m_settings.selectedChipStyle, &m_settings.unselectedChipStyle, holder);
        chip->setObjectName(QStringLiteral("chip_%1").arg(i));
        connect(chip, &QAbstractButton::clicked, this, [this, i] { touch(i); });
        m_chips << chip;
    }
    if (m_controller) {
        // A new choice can change a chip's font and so its height, which is why a repaint alone is
        // not enough.
        connect(m_controller, &FormFieldNotifier::valueChanged, this, [this] {
            for (QAbstractButton *c : m_chips)
                c->update();
            relayout();
        });
    }
    // Keeps the value the controller starts with, which showEvent later reports to the page.
    m_choiceChipValues = selectedValues();
    relayout();
}

QStringList TesselFlowChoiceChips::selectedValues() const {
    if (!m_controller || !m_controller->value())
        return {};
    return *m_controller->value();
}

// The match is by label, so options sharing a label are shown chosen together.
bool TesselFlowChoiceChips::isChosen(int index) const {
    return index >= 0 && index < m_settings.options.size() &&
           selectedValues().contains(m_settings.options[index].label);
}

QAbstractButton *TesselFlowChoiceChips::chip(int index) const {
    return index >= 0 && index < m_chips.size() ? m_chips[index] : nullptr;
}

// A pick replaces the whole list, and touching the chosen chip does not clear it. With A chosen,
// touching B stores [B] and reports [B]; touching B again stores nothing but still reports [B].
void TesselFlowChoiceChips::touch(int index) {
    m_choiceChipValues = selectedValues();
    if (!isChosen(index)) {
        m_choiceChipValues = QStringList{m_settings.options[index].label};
        if (m_controller)
            m_controller->setValue(m_choiceChipValues);
        for (QAbstractButton *c : m_chips)
            c->update();
        relayout();
    }
    if (m_settings.onChanged)
        m_settings.onChanged(m_choiceChipValues);
}

void TesselFlowChoiceChips::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // A choice the controller brought along is told to the page once the
    // first frame is up.
    if (!m_settings.initialized && !m_choiceChipValues.isEmpty()) {
        QPointer<TesselFlowChoiceChips> self(this);
        // Queued, the call runs once control is back in the event loop, and it reads the values
        // then, so a touch made in between is what gets reported.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_settings.onChanged)
                    self->m_settings.onChanged(self->m_choiceChipValues);
            },
            Qt::QueuedConnection);
    }
}

void TesselFlowChoiceChips::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// For chips 90, 90 and 60 wide and 32 high, spacing 8 and width 200, the third would end at 196 +
// 60 = 256, so it wraps: 32 + 8 + 32 = 72.
int TesselFlowChoiceChips::heightForWidth(int width) const {
    if (!m_settings.wrapped) {
        int h = 0;
        for (QAbstractButton *c : m_chips)
            h = std::max(h, c->sizeHint().height());
        return h;
    }
    int x = 0, y = 0, rowH = 0;
    for (QAbstractButton *c : m_chips) {
        const QSize s = c->sizeHint();
        // The test on x lets a chip wider than the whole group stand on its own row instead of
        // leaving an empty row before it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowH + int(m_settings.rowSpacing);
            rowH = 0;
        }
        x += s.width() + int(m_settings.chipSpacing);
        rowH = std::max(rowH, s.height());
    }
    return y + rowH;
}

QSize TesselFlowChoiceChips::sizeHint() const {
    int w = 0;
    for (QAbstractButton *c : m_chips)
        w += c->sizeHint().width() + int(m_settings.chipSpacing);
    // Drops the gap counted after the last chip; the floor covers a group with no chips, where the
    // result would be negative.
    w = std::max(0, w - int(m_settings.chipSpacing));
    return {w, heightForWidth(m_settings.wrapped ? std::max(width(), 1) : w)};
}

void TesselFlowChoiceChips::relayout() {
    if (!m_settings.wrapped) {
        int x = 0, h = 0;
        for (QAbstractButton *c : m_chips)
            h = std::max(h, c->sizeHint().height());
        for (QAbstractButton *c : m_chips) {
            const QSize s = c->sizeHint();
            c->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
            x += s.width() + int(m_settings.chipSpacing);
        }
        if (m_row) {
            m_row->resize(std::max(0, x - int(m_settings.chipSpacing)), h);
            if (auto *scroll = findChild<QScrollArea *>())
                scroll->setGeometry(rect());
        }
        return;
    }
    // Flow left to right onto new rows; chips of a row centred vertically.
    const int width = std::max(1, this->width());
    // Starting with one empty row keeps rows.last() valid for the first chip.
    QList<QList<QAbstractButton *>> rows{{}};
    int x = 0;
    for (QAbstractButton *c : m_chips) {
        const QSize s = c->sizeHint();
        if (x > 0 && x + s.width() > width) {
            rows.append(QList<QAbstractButton *>());
            x = 0;
        }
        rows.last().append(c);
        x += s.width() + int(m_settings.chipSpacing);
    }
    int y = 0;
    for (const auto &row : rows) {
        int rowH = 0;
        for (QAbstractButton *c : row)
            rowH = std::max(rowH, c->sizeHint().height());
        int cx = 0;
        for (QAbstractButton *c : row) {
            const QSize s = c->sizeHint();
            c->setGeometry(cx, y + (rowH - s.height()) / 2, s.width(), s.height());
            cx += s.width() + int(m_settings.chipSpacing);
        }
        y += rowH + int(m_settings.rowSpacing);
    }
    // The height depends on the width and on the chosen styles, so the surrounding layout has to
    // ask for the size again.
    updateGeometry();
}

} // namespace orv
