/*
 * Checks how LocalMessaging hands injected messages to its readers. The launching message is
 * stored and can be read again and again, while opened messages go only to those subscribed at the
 * moment of injection. A message injected without an id is given one, and its readers must agree
 * on it. No device token ever arrives in the last test.
 */
#include "platform/messaging/messaging.h"

#include <gtest/gtest.h>

namespace orv::messaging {
namespace {

// Title, text and time are fixed, so two samples differ only in id and kind.
RemoteMessage message(QString id, QString kind) {
    RemoteMessage m;
    m.id = std::move(id);
    m.data = {{QStringLiteral("kind"), kind}, {QStringLiteral("count"), 3}};
    m.title = QStringLiteral("Titolo");
    m.body = QStringLiteral("Testo");
    m.sentTime = QDateTime(QDate(2026, 2, 3), QTime(10, 0), Qt::UTC);
    return m;
}

TEST(LocalMessaging, LaunchingMessageIsTheSameOnEveryRead) {
    LocalMessaging messaging;
    EXPECT_EQ(messaging.launchingMessage(), std::nullopt);

    messaging.injectLaunchingMessage(message(QString(), QStringLiteral("chat")));
    const auto first = messaging.launchingMessage();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->id.startsWith(QStringLiteral("local-")));
    // The comparison includes the generated id, so a new one made on each read would fail here.
    EXPECT_EQ(messaging.launchingMessage(), first);
    EXPECT_EQ(first->data.value(QStringLiteral("kind")), QStringLiteral("chat"));

    // A later injection replaces the stored message, and an id that is already set is kept.
    messaging.injectLaunchingMessage(message(QStringLiteral("m-1"), QStringLiteral("x")));
    EXPECT_EQ(messaging.launchingMessage()->id, QStringLiteral("m-1"));
}

TEST(LocalMessaging, OpenedMessagesArriveInOrderWithStableIds) {
    LocalMessaging messaging;
    messaging.injectOpenedMessage(message(QStringLiteral("lost"), {})); // nobody listens yet

    std::vector<RemoteMessage> a, b;
    auto subA =
        messaging.openedMessages().subscribe([&](const RemoteMessage &m) { a.push_back(m); });
    auto subB =
        messaging.openedMessages().subscribe([&](const RemoteMessage &m) { b.push_back(m); });
    messaging.injectOpenedMessage(message(QStringLiteral("m-1"), QStringLiteral("one")));
    messaging.injectOpenedMessage(message(QString(), QStringLiteral("two")));
    messaging.injectOpenedMessage(message(QString(), QStringLiteral("three")));

    // Three and not four: "lost" was injected before anyone subscribed and is not replayed.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].id, QStringLiteral("m-1"));
    EXPECT_EQ(a[1].data.value(QStringLiteral("kind")), QStringLiteral("two"));
    EXPECT_FALSE(a[1].id.isEmpty());
    EXPECT_FALSE(a[2].id.isEmpty());
    EXPECT_NE(a[1].id, a[2].id);
    EXPECT_EQ(a, b); // every listener reads the same id for one message

    // Resetting the handle ends that subscription alone: a stays at three while b receives the
    // fourth.
    subA.reset();
    messaging.injectOpenedMessage(message(QStringLiteral("m-4"), {}));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 4u);
}

TEST(LocalMessaging, NoDeviceToken) {
    LocalMessaging messaging;
    int tokens = 0;
    // Values and errors raise the same counter, so zero means that neither arrived.
    auto sub = messaging.tokens().subscribe([&](const QString &) { ++tokens; },
                                            [&](const core::StreamError &) { ++tokens; });
    EXPECT_EQ(tokens, 0);
    EXPECT_TRUE(sub.active());
}

} // namespace
} // namespace orv::messaging
