#pragma once

#include "platform/core/stream.h"
#include "platform/messaging/messaging.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace orv {

// The messaging service of the process, set once by the start-up (and by tests).
std::shared_ptr<messaging::Messaging> messagingService();
void setMessagingService(std::shared_ptr<messaging::Messaging> service);

// The ids of the messages already handled in this run, shared by every handler.
const QSet<QString> &handledMessageIds();
void clearHandledMessageIdsForTesting();

// Wraps one routed page: when the user opens a notification naming a page
// (`initialPageName`, with `parameterData`), that page is pushed with its
// parameters. While a notification is opened the busy image stands in for the
// page. A message is handled once in the run, by whichever handler gets it first.
class PushNotificationsHandler : public QWidget {
    Q_OBJECT
public:
    explicit PushNotificationsHandler(QWidget *page, QWidget *parent = nullptr);
    ~PushNotificationsHandler() override;

    QWidget *page() const { return m_page; }
    bool busy() const { return m_busy; }

    // Handles one message (steps shared by the launching message and the
    // stream); completes once its page is pushed or the message is dropped.
    QCoro::Task<void> handlePushNotification(messaging::RemoteMessage message);

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QCoro::Task<void> handleOpenedPushNotification();
    void setBusy(bool busy);

    QPointer<QWidget> m_page;
    QWidget *m_busyImage = nullptr;
    QStackedLayout *m_stack = nullptr;
    core::Subscription m_opened;
    bool m_busy = false;
};

} // namespace orv
