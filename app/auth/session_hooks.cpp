/*
 * Sets the sign-in and messaging services and fills the hook tables of the root and the router.
 * The services are set at once, while the streams sit inside functions and are created only when a
 * hook is called, by which time the services are in place.
 */
#include "auth/session_hooks.h"

#include "auth/firebase_auth_manager.h"
#include "auth/firebase_user_provider.h"
#include "auth/root_hooks.h"
#include "backend/push_notifications/notification_router.h"
#include "backend/push_notifications/push_notifications_handler.h"
#include "platform/auth/auth_service.h"
#include "platform/core/stream_ops.h"
#include "platform/messaging/messaging.h"
#include "tessel_flow/router/nav.h"

namespace orv {

namespace {

SignInEvent toSignInEvent(const BaseAuthUserPtr &user) {
    SignInEvent event;
    // A null user counts as signed out, just like a wrapper without account.
    event.loggedIn = user && user->loggedIn();
    if (user)
        event.uid = user->uid();
    return event;
}

// The empty observer is enough: the subscription itself keeps the stream running, and with it the
// storing of values on their way to the listeners.
template <typename T> core::Subscription keep(const core::Stream<T> &stream) {
    return stream.subscribe([](const T &) {});
}

} // namespace

void installSessionHooks(RootHooks &root, NavHooks &nav, std::shared_ptr<auth::AuthService> auth,
                         std::shared_ptr<messaging::Messaging> messaging) {
    setAuthService(std::move(auth));
    setMessagingService(std::move(messaging));

    root.signInStream = [] { return core::map(orvantoFirebaseUserStream(), &toSignInEvent); };
    root.rootSubscriptions.push_back([] { return keep(authenticatedUserStream()); });
    root.rootSubscriptions.push_back([] { return keep(fcmTokenUserStream()); });
    root.afterSignIn.push_back([] { return keep(jwtTokenStream()); });

    nav.wrapPage = [](QWidget *page) -> QWidget * { return new PushNotificationsHandler(page); };
}

} // namespace orv
