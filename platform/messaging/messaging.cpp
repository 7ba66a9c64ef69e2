/*
 * Delivers injected messages inside the process: a launching message is kept for launchingMessage,
 * an opened one goes out on the stream. Both pass through withLocalId first, so neither has an
 * empty id.
 */
#include "platform/messaging/messaging.h"

#include <QUuid>

namespace orv::messaging {

Messaging::~Messaging() = default;

RemoteMessage withLocalId(RemoteMessage message) {
    if (message.id.isEmpty())
        message.id = QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return message;
}

std::optional<RemoteMessage> LocalMessaging::launchingMessage() const {
    // Reading does not clear it, so repeated calls return the same message.
    return m_launching;
}

core::Stream<RemoteMessage> LocalMessaging::openedMessages() const {
    return m_opened.stream();
}

core::Stream<QString> LocalMessaging::tokens() const {
    return core::Stream<QString>::never();
}

void LocalMessaging::injectLaunchingMessage(RemoteMessage message) {
    m_launching = withLocalId(std::move(message));
}

void LocalMessaging::injectOpenedMessage(RemoteMessage message) {
    m_opened.add(withLocalId(std::move(message)));
}

} // namespace orv::messaging
