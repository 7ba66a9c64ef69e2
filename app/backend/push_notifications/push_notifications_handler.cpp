/*
 * Shows a page or a busy image in a stack and opens the pages that notifications name. The
 * constructor queues handleOpenedPushNotification(), which hands the launching message and then
 * the opened ones to handlePushNotification(). That method claims the message id in a process-wide
 * set, lets the page's builder read the parameters and pushes the route. The handler may be
 * destroyed while these coroutines wait, so they check a QPointer to it before using it again.
 */
#include "backend/push_notifications/push_notifications_handler.h"

#include "backend/push_notifications/push_notifications_util.h"
#include "backend/push_notifications/serialization_util.h"
#include "tessel_flow/router/nav.h"

#include <QDebug>
#include <QStackedLayout>

#include <exception>

namespace orv {

namespace {

std::shared_ptr<messaging::Messaging> &messagingSlot() {
    static std::shared_ptr<messaging::Messaging> service;
    return service;
}

QSet<QString> &handledIds() {
    static QSet<QString> ids;
    return ids;
}

void printError(const QString &error) {
    qWarning().noquote() << QStringLiteral("Error: ") + error;
}

} // namespace

std::shared_ptr<messaging::Messaging> messagingService() {
    return messagingSlot();
}

void setMessagingService(std::shared_ptr<messaging::Messaging> service) {
    messagingSlot() = std::move(service);
}

const QSet<QString> &handledMessageIds() {
    return handledIds();
}

void clearHandledMessageIdsForTesting() {
    handledIds().clear();
}

PushNotificationsHandler::PushNotificationsHandler(QWidget *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page) {
    setObjectName(QStringLiteral("pushNotificationsHandler"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (page)
        m_stack->addWidget(page);
    m_busyImage = new SplashImage();
    m_busyImage->setObjectName(QStringLiteral("pushNotificationsBusy"));
    m_stack->addWidget(m_busyImage);
    // Without a page the busy image is the only entry of the stack, so it is current but hidden.
    m_stack->setCurrentWidget(page ? page : m_busyImage);
    if (!page)
        m_busyImage->hide();
    // After the page's first frame, as the page is on screen by then.
    QPointer<PushNotificationsHandler> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->handleOpenedPushNotification();
        },
        Qt::QueuedConnection);
}

PushNotificationsHandler::~PushNotificationsHandler() {
    m_opened.reset();
}

void PushNotificationsHandler::setBusy(bool busy) {
    // A repeated value neither switches the stack nor emits busyChanged().
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        m_stack->setCurrentWidget(m_busyImage);
    else if (m_page)
        m_stack->setCurrentWidget(m_page);
    Q_EMIT busyChanged(busy);
}

QCoro::Task<void> PushNotificationsHandler::handleOpenedPushNotification() {
    QPointer<PushNotificationsHandler> self(this);
    const std::shared_ptr<messaging::Messaging> service = messagingService();
    if (!service)
        co_return;
    if (const std::optional<messaging::RemoteMessage> launching = service->launchingMessage())
        co_await handlePushNotification(*launching);
    // The handler may have gone while the launching message was opened, and m_opened must not be
    // written then.
    if (!self)
        co_return;
    // Subscribed only after the launching message is done. The task is not awaited here: a QCoro
    // task starts at once and runs on by itself.
    m_opened = service->openedMessages().subscribe([self](const messaging::RemoteMessage &m) {
        if (self)
            self->handlePushNotification(m);
    });
}

QCoro::Task<void>
PushNotificationsHandler::handlePushNotification(messaging::RemoteMessage message) {
    if (handledIds().contains(message.id))
        co_return;
    // Claimed before the first await, so another handler that gets the same message meanwhile
    // finds it taken. A message that fails later stays claimed and is not tried again.
    handledIds().insert(message.id);

    QPointer<PushNotificationsHandler> self(this);
    setBusy(true);
    // A std::exception from the steps inside ends as a printed line, so the busy state is still
    // taken back at the end.
    try {
        const QVariant pageName = message.data.value(QStringLiteral("initialPageName"));
        // A missing key gives an invalid variant, so it is reported here just like a value of
        // another type.
        if (pageName.metaType().id() != QMetaType::QString) {
            printError(QStringLiteral("initialPageName is not a text"));
        } else {
            const QString name = pageName.toString();
            const QJsonObject parameters = push::getInitialParameterData(message.data);
            if (const ParameterBuilder *builder = parametersBuilderFor(name)) {
                // The copy lives in the coroutine frame until the builder's task has finished.
                const ParameterBuilder build = *builder;
                const core::Result<ParameterData> data = co_await build(parameters);
                if (!data.ok()) {
                    printError(data.error().code + QStringLiteral(": ") + data.error().message);
                } else {
                    // The handler may be gone after the await; the application-wide navigator then
                    // opens the page in its place.
                    AppRouter *router = self ? AppRouter::of(self) : appNavigatorKey();
                    if (!router)
                        printError(QStringLiteral("no navigator to open ") + name);
                    else if (!router->routeNamed(name))
                        printError(QStringLiteral("no route named ") + name);
                    else
                        router->pushNamed(name, data.value().pathParameters(),
                                          data.value().extra());
                }
            }
        }
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
    }
    if (self)
        self->setBusy(false);
}

} // namespace orv
