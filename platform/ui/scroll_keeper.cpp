/*
 * Reads the scroll values of a widget tree into a list and later applies such a list to a tree,
 * matched by position alone. A view that is not laid out yet may have too short a range for its
 * old value, so each bar gets a child object that tries again on every range change.
 */
#include "platform/ui/scroll_keeper.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace orv::ui {

namespace {

QList<QAbstractScrollArea *> scrolledViews(QWidget *root) {
    QList<QAbstractScrollArea *> views;
    if (auto *self = qobject_cast<QAbstractScrollArea *>(root))
        views << self;
    views << root->findChildren<QAbstractScrollArea *>();
    return views;
}

// Holds one bar at `value` while its range is laid out; lets go once the
// bar holds it, or as soon as anything but itself moves the bar (the user).
class HeldValue : public QObject {
public:
    HeldValue(QScrollBar *bar, int value)
        : QObject(bar)
        , m_bar(bar)
        , m_value(value) {
        setObjectName(QString::fromLatin1(kName));
        connect(bar, &QScrollBar::rangeChanged, this, &HeldValue::apply);
        // m_setting tells the holder's own setValue() from a move made by somebody else, which
        // ends the hold.
        connect(bar, &QScrollBar::valueChanged, this, [this](int now) {
            if (!m_setting && now != target())
                done();
        });
        connect(bar, &QScrollBar::sliderPressed, this, &HeldValue::done);
        apply();
    }

    static constexpr const char *kName = "orv_held_scroll";

    void done() {
        disconnect(m_bar, nullptr, this, nullptr);
        // deleteLater() leaves the object among the bar's children for a while; without its name,
        // a later hold() no longer finds it.
        setObjectName(QString());
        deleteLater();
    }

private:
    // A value of 500 gives 200 while the range ends at 200, and 500 once it reaches 800.
    int target() const { return std::clamp(m_value, m_bar->minimum(), m_bar->maximum()); }

    void apply() {
        m_setting = true;
        m_bar->setValue(target());
        m_setting = false;
        // Compared with the wanted value, not the clamped one: stopping at a temporary end would
        // lose the rest.
        if (m_bar->value() == m_value)
            done();
    }

    QScrollBar *m_bar;
    int m_value;
    bool m_setting = false;
};

void hold(QScrollBar *bar, int value) {
    if (!bar)
        return;
    // A value held from an earlier restore gives way to the new one.
    for (QObject *old : bar->findChildren<QObject *>(QString::fromLatin1(HeldValue::kName),
                                                     Qt::FindDirectChildrenOnly))
        static_cast<HeldValue *>(old)->done();
    if (value != bar->value())
        new HeldValue(bar, value);
}

} // namespace

QList<QPoint> scrollPositions(const QWidget *root) {
    QList<QPoint> out;
    if (!root)
        return out;
    for (QAbstractScrollArea *view : scrolledViews(const_cast<QWidget *>(root)))
        out << QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    return out;
}

void restoreScrollPositions(QWidget *root, const QList<QPoint> &positions) {
    if (!root || positions.isEmpty())
        return;
    const QList<QAbstractScrollArea *> views = scrolledViews(root);
    // When the two lists differ in length, the surplus views or positions are left alone.
    for (qsizetype i = 0; i < std::min(views.size(), positions.size()); ++i) {
        hold(views[i]->horizontalScrollBar(), positions[i].x());
        hold(views[i]->verticalScrollBar(), positions[i].y());
    }
}

} // namespace orv::ui
