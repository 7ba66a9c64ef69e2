/*
 * Turns the `type` of an opened notification into a named route and goes there.
 * notificationHandleNotificationOpen() takes the launching message first and then keeps one
 * subscription for later ones; both paths end in handleNotificationMessage(). The launch flag, the
 * subscription and the page used as context sit in one process-wide state, so they do not end with
 * the page that started them.
 */
#include "backend/push_notifications/notification_router.h"

#include "auth/firebase_user_provider.h"
#include "backend/push_notifications/push_notifications_handler.h"
#include "platform/core/delay.h"
#include "platform/core/stream_ops.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/rotte.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace orv {

namespace {

// Asking the user for notification permission and a device token is off on this
// platform.
constexpr bool kAllowTokenRequest = false;

struct NotificationRouting {
    bool launchingRouted = false;
    core::Subscription opened;
    QPointer<QWidget> starter;
};

NotificationRouting &notificationRouting() {
    static NotificationRouting state;
    return state;
}

// Missing and null values both print as "null", so the log line keeps its shape.
QString orNull(const QVariant &value) {
    return value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("null");
}

core::Stream<QString> getFcmTokenStream(const QString & /*userPath*/) {
    if (!kAllowTokenRequest)
        return core::Stream<QString>::never();
    const std::shared_ptr<messaging::Messaging> service = messagingService();
    return service ? service->tokens() : core::Stream<QString>::never();
}

} // namespace

std::optional<QString> routeForNotificationType(const QString &type) {
    if (const DescrizioneRotta *route = rottaDiNotifica(type))
        return route->nome;
    return std::nullopt;
}

void handleNotificationMessage(const messaging::RemoteMessage &message, QWidget *context) {
    const QVariant type = message.data.value(QStringLiteral("type"));
    qWarning().noquote() << QStringLiteral("📱 Notifica aperta - Type: ") + orNull(type) +
                                QStringLiteral(", ID: ") +
                                orNull(message.data.value(QStringLiteral("richiestaId")));
    // Only a value stored as text is looked up: a number 5 would turn into "5" through toString(),
    // but counts here as unrecognized.
    const bool isText = type.metaType().id() == QMetaType::QString;
    const std::optional<QString> route =
        isText ? routeForNotificationType(type.toString()) : std::nullopt;
    if (!route) {
        qWarning().noquote() << QStringLiteral("⚠️ Type non riconosciuto: ") + orNull(type);
        return;
    }
    // With a context only its own router is asked, without one the application-wide navigator; if
    // that gives null, nothing is opened.
    if (AppRouter *router = context ? AppRouter::of(context) : appNavigatorKey())
        router->goNamed(*route);
}

QCoro::Task<void> notificationHandleNotificationOpen(QWidget *context) {
    // The page may be destroyed during the wait; the pointer then reads null and the shared state
    // stays untouched.
    QPointer<QWidget> page(context);
    co_await core::delay(kNotificationOpenDelay);
    if (!page)
        co_return;
    const std::shared_ptr<messaging::Messaging> service = messagingService();
    if (!service)
        co_return;
    NotificationRouting &state = notificationRouting();
    // Set before the check for a running listener, so that a later page takes over as its context.
    state.starter = page;
    if (!state.launchingRouted) {
        if (const std::optional<messaging::RemoteMessage> launching = service->launchingMessage()) {
            // Marked before routing and only when a message was present, so a page opened by this
            // very navigation does not route it again.
            state.launchingRouted = true;
            handleNotificationMessage(*launching, page);
        }
    }
    if (state.opened.active())
        co_return;
    state.opened = service->openedMessages().subscribe([](const messaging::RemoteMessage &m) {
        // Looked up for each message instead of captured, because the listener outlives pages;
        // once the starter is destroyed, messages are ignored.
        const QPointer<QWidget> starter = notificationRouting().starter;
        if (starter)
            handleNotificationMessage(m, starter);
    });
}

const core::Stream<QString> &fcmTokenUserStream() {
    static const core::Stream<QString> stream = [] {
        const core::Stream<std::optional<UsersRecord>> withRecord = authenticatedUserStream();
        const core::Stream<QString> paths =
            core::Stream<QString>::create([withRecord](core::Observer<QString> o) {
                // Reduces the record to its path, so that edits to other fields of the same user
                // look like repeats to distinct() and do not restart the token stream.
                return withRecord.subscribe([o](const std::optional<UsersRecord> &record) {
                    if (record)
                        o.next(record->reference().path());
                });
            });
        return core::switchMap(core::distinct(paths), &getFcmTokenStream);
    }();
    return stream;
}

QCoro::Task<QString> salvaTokenFCM() {
    co_return QStringLiteral("SKIP: piattaforma senza push FCM");
}

void resetNotificationRouterForTesting() {
    NotificationRouting &state = notificationRouting();
    state.opened.reset();
    state.launchingRouted = false;
    state.starter = nullptr;
}

} // namespace orv
