/*
 * Shows a short text as a bar over a window for a set time, with one current message per window. A
 * new message first takes off the old one, then adds its bar as a direct child of the window, and
 * the bar keeps its place by watching the window's resizes. Bars are found again by object name,
 * and a property marks those taken off but not yet deleted.
 */
#include "platform/ui/messages.h"

#include "platform/core/delay.h"
#include "platform/ui/plain_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv::ui {

namespace {

// The name stands in for a type check: barOf casts a direct child that carries it to MessageBar.
const char kMessageName[] = "orv_message";

class MessageBar : public QWidget {
public:
    MessageBar(QWidget *host, const QString &text, const MessageStyle &style)
        : QWidget(host)
        , m_style(style) {
        setObjectName(QString::fromLatin1(kMessageName));
        // A message never takes a click: it goes to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        m_label = new QLabel(this);
        setPlainText(m_label, text);
        m_label->setObjectName(QStringLiteral("orv_message_text"));
        m_label->setWordWrap(true);
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, style.textColor);
        m_label->setPalette(pal);
        if (style.font)
            m_label->setFont(*style.font);
        layout->addWidget(m_label);
        host->installEventFilter(this);
        m_timer.setSingleShot(true);
        m_timer.start(style.duration, [this] {
            // Marked first, so that lookups skip the bar from now on. deleteLater lets this
            // callback return before the timer that runs it is destroyed with the bar.
            setProperty("orvRemoved", true);
            hide();
            deleteLater();
        });
        place();
    }

    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.background);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    // At the bottom of the window, or at its top when the bottom would cover
    // an enabled button (the action row of an open sheet) and the top would not.
    void place() {
        QWidget *host = parentWidget();
        const int w = std::max(0, host->width() - 16);
        // heightForWidth gives -1 when the height does not depend on the width. In a 400 by 600
        // window, a bar 44 high is 384 wide and stands at y = 548, or at y = 8 when moved to the
        // top.
        const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
        const QRect bottom(8, host->height() - h - 8, w, h);
        const QRect top(8, 8, w, h);
        setGeometry(coversButton(host, bottom) && !coversButton(host, top) ? top : bottom);
        raise();
    }

    // Buttons, and areas that show they take a click by their cursor (bars
    // whose items are plain widgets).
    static bool takesClicks(const QWidget *w) {
        // Without the attribute check, a child that merely inherits the hand cursor from its
        // parent would count too.
        return qobject_cast<const QAbstractButton *>(w) ||
               (w->testAttribute(Qt::WA_SetCursor) &&
                w->cursor().shape() == Qt::PointingHandCursor);
    }

    static bool coversButton(QWidget *host, const QRect &area) {
        for (QWidget *b : host->findChildren<QWidget *>()) {
            if (b == host || !takesClicks(b) || !b->isVisibleTo(host) || !b->isEnabled())
                continue;
            if (QRect(b->mapTo(host, QPoint(0, 0)), b->size()).intersects(area))
                return true;
        }
        return false;
    }

    MessageStyle m_style;
    QLabel *m_label = nullptr;
    core::Timer m_timer;
};

MessageBar *barOf(const QWidget *context) {
    if (!context)
        return nullptr;
    // Only message bars carry this name.
    for (QWidget *w : context->window()->findChildren<QWidget *>(QString::fromLatin1(kMessageName),
                                                                 Qt::FindDirectChildrenOnly)) {
        if (!w->property("orvRemoved").toBool())
            return static_cast<MessageBar *>(w);
    }
    return nullptr;
}

} // namespace

void showMessage(QWidget *context, const QString &text, const MessageStyle &style) {
    if (!context) {
        qWarning("ui: a message needs a window: %s", qPrintable(text));
        return;
    }
    hideCurrentMessage(context);
    auto *bar = new MessageBar(context->window(), text, style);
    // A child added to a window already on screen stays hidden until it is shown.
    bar->show();
}

QString currentMessage(const QWidget *context) {
    const MessageBar *bar = barOf(context);
    return bar ? bar->text() : QString();
}

// The bar deletes itself when its time is up, so the pointer is good only until then.
QWidget *currentMessageWidget(const QWidget *context) {
    return barOf(context);
}

void hideCurrentMessage(const QWidget *context) {
    // The loop ends because each pass marks the bar it found. deleteLater leaves the bar among the
    // window's children until the event loop runs, so without the mark it would be found again
    // forever.
    while (MessageBar *bar = barOf(context)) {
        bar->setProperty("orvRemoved", true);
        bar->hide();
        bar->deleteLater();
    }
}

} // namespace orv::ui
