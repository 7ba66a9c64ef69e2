/*
 * Shows a button as busy by hiding its label under a turning ring, and undoes it again. The state
 * lives on the button itself: a child with the ring's name means busy, and the label waits in a
 * dynamic property. The ring is therefore destroyed along with the button.
 */
#include "platform/ui/busy_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace orv::ui {

namespace {

const char *const kRingName = "orv_busy_ring";
const char *const kLabelKey = "orv_busy_label";

// The turning ring drawn over the button, in the colour of its label.
class BusyRing : public QWidget {
public:
    explicit BusyRing(QAbstractButton *button)
        : QWidget(button) {
        setObjectName(QString::fromLatin1(kRingName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(button->rect());
        m_turn.setStartValue(0);
        m_turn.setEndValue(360);
        m_turn.setDuration(900);
        m_turn.setLoopCount(-1);
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_turn.start();
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // No layout manages the ring, so it follows the button's size from here. Returning false
        // lets the button handle the event as well.
        if (event->type() == QEvent::Resize && watched == parent())
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The button is disabled while busy; asking for the Active group avoids the greyed label
        // colour.
        const auto *button = static_cast<const QAbstractButton *>(parentWidget());
        QPen pen(button->palette().color(QPalette::Active, QPalette::ButtonText), 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // At most 18 pixels, with 4 free above and below: a button 24 high gets a ring of 16.
        const qreal side = std::min<qreal>(18, height() - 8);
        const QRectF ring(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        // Angles are in sixteenths of a degree and grow counterclockwise, so the minus makes the
        // ring turn clockwise. The arc spans 270 degrees, leaving a quarter open.
        p.drawArc(ring, -m_turn.currentValue().toInt() * 16, 270 * 16);
    }

private:
    QVariantAnimation m_turn;
};

} // namespace

void setButtonBusy(QAbstractButton *button, bool busy) {
    // Going busy twice would save the already emptied text as the label and lose the real one.
    if (!button || isButtonBusy(button) == busy)
        return;
    if (busy) {
        button->setProperty(kLabelKey, button->text());
        button->setText(QString());
        button->setEnabled(false);
        (new BusyRing(button))->show();
        return;
    }
    // Deleted at once, not later, so isButtonBusy() is already false when this returns.
    delete button->findChild<QWidget *>(QString::fromLatin1(kRingName), Qt::FindDirectChildrenOnly);
    button->setText(button->property(kLabelKey).toString());
    button->setProperty(kLabelKey, QVariant());
    button->setEnabled(true);
}

bool isButtonBusy(const QAbstractButton *button) {
    return button && button->findChild<QWidget *>(QString::fromLatin1(kRingName),
                                                  Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace orv::ui
