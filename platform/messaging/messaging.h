#pragma once

#include "platform/core/stream.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orv::messaging {

// A push message as the application sees it.
struct RemoteMessage {
    QString id;
    QVariantMap data;
    QString title; // of the notification
    QString body;
    QDateTime sentTime;

    bool operator==(const RemoteMessage &) const = default;
};

// Push messages: the one that launched the program and the ones the user opens
// while it runs.
class Messaging {
public:
    virtual ~Messaging();

    // The message whose notification started the program, the same on every
    // read; handling it only once is the caller's job.
    virtual std::optional<RemoteMessage> launchingMessage() const = 0;
    // Messages whose notification the user opened while the program runs.
    virtual core::Stream<RemoteMessage> openedMessages() const = 0;
    // The device's push token whenever it changes.
    virtual core::Stream<QString> tokens() const = 0;
};

// This platform receives no push messages: nothing arrives unless injected
// (tests), and there is no device token.
class LocalMessaging : public Messaging {
public:
    std::optional<RemoteMessage> launchingMessage() const override;
    core::Stream<RemoteMessage> openedMessages() const override;
    core::Stream<QString> tokens() const override;

    // Both give a message without an id a local one on arrival.
    void injectLaunchingMessage(RemoteMessage message);
    void injectOpenedMessage(RemoteMessage message);

private:
    std::optional<RemoteMessage> m_launching;
    core::Subject<RemoteMessage> m_opened;
};

// Gives a message without an id a fresh local id ("local-" and a UUID, so it
// cannot match an id seen in an earlier run).
RemoteMessage withLocalId(RemoteMessage message);

} // namespace orv::messaging
