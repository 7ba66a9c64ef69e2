#pragma once

#include "platform/core/stream.h"
#include "platform/messaging/messaging.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace orv {

// The wait before the launching message is read.
inline constexpr std::chrono::milliseconds kNotificationOpenDelay{500};

// Moves the application to the page of an opened notification's `type`. Started
// by a page after its first frame: after kNotificationOpenDelay, and only if the
// page is still shown, routes the launching message (once per run, however often
// a page starts this) and listens to opened messages (one listener per run,
// routing while the page that started it last is shown).
QCoro::Task<void> notificationHandleNotificationOpen(QWidget *context);

// The route of a notification `type`; none for an unknown kind.
std::optional<QString> routeForNotificationType(const QString &type);

// Routes one message by its `type` (go, without parameters).
void handleNotificationMessage(const messaging::RemoteMessage &message, QWidget *context);

// The device-token stream of the signed-in user: on this platform it asks for
// no permission, reads no token and gives nothing.
const core::Stream<QString> &fcmTokenUserStream();

// Stores nothing: this platform has no push token.
QCoro::Task<QString> salvaTokenFCM();

void resetNotificationRouterForTesting();

} // namespace orv
