#pragma once

#include <memory>

namespace orv {

namespace auth {
class AuthService;
}
namespace messaging {
class Messaging;
}
struct RootHooks;
struct NavHooks;

// Plugs the signed-in user and the push notifications into the root and the
// router; call once, before the root is built:
// - the services become the ones of the sign-in manager, the user streams and
//   the notification handlers;
// - the root follows orvantoFirebaseUserStream, keeps authenticatedUserStream
//   and fcmTokenUserStream (before the router) and jwtTokenStream (after the
//   sign-in stream) subscribed for its lifetime;
// - every routed page is wrapped in a PushNotificationsHandler (never the
//   splash).
void installSessionHooks(RootHooks &root, NavHooks &nav, std::shared_ptr<auth::AuthService> auth,
                         std::shared_ptr<messaging::Messaging> messaging);

} // namespace orv
