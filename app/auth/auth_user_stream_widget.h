#pragma once

#include "platform/core/stream.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

// Shows the child its builder makes and builds it again at every event of
// authenticatedUserStream(); by then currentUserRecord() and the current-user
// values are up to date.
class AuthUserStreamWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *context)>;

    explicit AuthUserStreamWidget(Builder builder, QWidget *parent = nullptr);
    ~AuthUserStreamWidget() override;

    QWidget *child() const { return m_child; }
    int buildCount() const { return m_buildCount; }

private:
    void rebuild();

    Builder m_builder;
    QPointer<QWidget> m_child;
    core::Subscription m_subscription;
    int m_buildCount = 0;
};

} // namespace orv
