#include "platform/ui/pull_to_refresh.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <optional>

namespace orv::ui {

namespace {

class PullToRefresh : public QObject {
public:
    PullToRefresh(QAbstractScrollArea *area, std::function<void()> refresh)
        : QObject(area)
        , m_area(area)
        , m_refresh(std::move(refresh)) {
        // A press lands on the deepest child under the pointer, which may keep
        // it: events are watched for the whole application and only those
        // aimed inside the area count. A wheel event that no child takes is
        // offered to the viewport: that offer alone counts.
        qApp->installEventFilter(this);
    }
    ~PullToRefresh() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return mouse(watched, static_cast<QMouseEvent *>(event));
        case QEvent::Wheel:
            if (m_area && watched == m_area->viewport())
                wheel(static_cast<QWheelEvent *>(event));
            return false;
        default:
            return false;
        }
    }

private:
    bool inside(QObject *watched) const {
        auto *w = qobject_cast<QWidget *>(watched);
        return m_area && w && (w == m_area->viewport() || m_area->viewport()->isAncestorOf(w));
    }
    bool atTop() const {
        const QScrollBar *bar = m_area->verticalScrollBar();
        return bar->value() <= bar->minimum();
    }
    // A press, its moves and its release reach the filter once per widget
    // they are offered to: every step below gives the same answer again.
    bool mouse(QObject *watched, QMouseEvent *e) {
        if (!inside(watched) || e->button() > Qt::LeftButton ||
            (e->type() == QEvent::MouseMove && !(e->buttons() & Qt::LeftButton)))
            return false;
        const qreal y = e->globalPosition().y();
        if (e->type() == QEvent::MouseButtonPress) {
            m_start = atTop() ? std::optional<qreal>(y) : std::nullopt;
            m_armed = false;
            return false;
        }
        if (!m_start)
            return false;
        if (y - *m_start >= kPullToRefreshDistance)
            m_armed = true;
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        const bool run = m_armed && y - *m_start >= kPullToRefreshDistance;
        m_start.reset();
        m_armed = false;
        if (run) {
            fire();
            // The release of a pull is no click on the row it ends over.
            return true;
        }
        return false;
    }
    void wheel(QWheelEvent *e) {
        const int step = !e->pixelDelta().isNull() ? e->pixelDelta().y() : e->angleDelta().y() / 3;
        if (step <= 0 || !atTop()) {
            m_over = 0;
            m_done = false;
            return;
        }
        if (m_done)
            return; // one reload per gesture
        m_over += step;
        if (m_over >= kPullToRefreshDistance) {
            m_over = 0;
            m_done = true;
            fire();
        }
    }
    void fire() {
        // The reload may replace the area: run it after the event is done.
        QPointer<QAbstractScrollArea> area(m_area);
        std::function<void()> refresh = m_refresh;
        QMetaObject::invokeMethod(
            qApp,
            [area, refresh] {
                if (area)
                    refresh();
            },
            Qt::QueuedConnection);
    }

    QPointer<QAbstractScrollArea> m_area;
    std::function<void()> m_refresh;
    std::optional<qreal> m_start;
    bool m_armed = false;
    int m_over = 0;
    bool m_done = false;
};

} // namespace

void installPullToRefresh(QAbstractScrollArea *area, std::function<void()> refresh) {
    if (area && refresh)
        new PullToRefresh(area, std::move(refresh));
}

} // namespace orv::ui
