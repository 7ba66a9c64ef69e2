/*
 * Draws an overlay across its host, with a panel at the left edge and a barrier over the rest.
 * Opening lays it out afresh, and host resizes are followed only while it is open. Both changes of
 * state end in openChanged, which a repeated call does not send again.
 */
#include "platform/ui/side_drawer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orv::ui {

SideDrawer::SideDrawer(QWidget *host, int panelWidth)
    : QWidget(host)
    , m_host(host)
    , m_panelWidth(panelWidth) {
    setObjectName(QStringLiteral("side_drawer"));
    // Lets open() give the drawer the keyboard focus, which Escape needs to reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("side_drawer_panel"));
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(pal);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    host->installEventFilter(this);
    hide();
}

QWidget *SideDrawer::setContent(QWidget *content) {
    QWidget *previous = m_content;
    // Null here tells the caller that nothing was replaced, so the widget still on show is not
    // handed back.
    if (previous == content)
        return nullptr;
    if (previous) {
        m_panel->layout()->removeWidget(previous);
        // The previous content leaves without a parent, so the caller now has to keep or delete
        // it.
        previous->setParent(nullptr);
    }
    m_content = content;
    if (content) {
        content->setParent(m_panel);
        m_panel->layout()->addWidget(content);
        // setParent() hides a widget, so it must be shown again.
        content->show();
    }
    return previous;
}

void SideDrawer::open() {
    if (m_open)
        return;
    // Set before the signal, so a listener that asks isOpen() gets the new state.
    m_open = true;
    relayout();
    show();
    raise();
    setFocus();
    Q_EMIT openChanged(true);
}

void SideDrawer::close() {
    if (!m_open)
        return;
    m_open = false;
    hide();
    Q_EMIT openChanged(false);
}

void SideDrawer::relayout() {
    if (!m_host)
        return;
    setGeometry(m_host->rect());
    // A host 200 wide gets a panel of 200, not 280.
    m_panel->setGeometry(0, 0, std::min(m_panelWidth, width()), height());
}

void SideDrawer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_barrier);
}

void SideDrawer::mousePressEvent(QMouseEvent *event) {
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

void SideDrawer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SideDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize && m_open)
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace orv::ui
