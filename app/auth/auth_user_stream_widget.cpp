/*
 * Swaps in a newly built child at each event of the user stream. The constructor subscribes, then
 * builds once itself if no event arrived meanwhile. rebuild() makes the new child before it
 * retires the old one.
 */
#include "auth/auth_user_stream_widget.h"

#include "auth/firebase_user_provider.h"

#include <QDebug>
#include <QVBoxLayout>

#include <exception>

namespace orv {

AuthUserStreamWidget::AuthUserStreamWidget(Builder builder, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPointer<AuthUserStreamWidget> self(this);
    m_subscription =
        authenticatedUserStream().subscribe([self](const std::optional<UsersRecord> &) {
            if (self)
                self->rebuild();
        });
    // Without a record at hand yet, the child is shown at once all the same.
    if (m_buildCount == 0)
        rebuild();
}

AuthUserStreamWidget::~AuthUserStreamWidget() {
    m_subscription.reset();
}

void AuthUserStreamWidget::rebuild() {
    QWidget *next = nullptr;
    try {
        next = m_builder ? m_builder(this) : nullptr;
    } catch (const std::exception &e) {
        // After a throw next stays null, so the old child still goes and the widget is empty until
        // a later build.
        qWarning("AuthUserStreamWidget: %s", e.what());
    }
    // Counted even without a child, so the constructor does not build again when subscribing
    // already delivered an event.
    ++m_buildCount;
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = next;
    if (next) {
        next->setParent(this);
        layout()->addWidget(next);
        next->show();
    }
}

} // namespace orv
