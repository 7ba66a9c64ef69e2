#pragma once

#include "platform/core/stream.h"
#include "tessel_flow/router/app_state_notifier.h"

#include <functional>
#include <vector>

namespace orv {

// Where later parts plug into the root. Each is read when a root is built.
struct RootHooks {
    // The signed-in-user stream whose every event goes to AppStateNotifier.
    std::function<core::Stream<SignInEvent>()> signInStream;
    // Subscriptions kept for the root's lifetime, taken before anything else
    // (the user's record, the push token, the action journal).
    std::vector<std::function<core::Subscription()>> rootSubscriptions;
    // Started once before the router exists (the company-to-kitchen map).
    std::vector<std::function<void()>> beforeRouter;
    // Subscriptions taken after the sign-in stream (the ID-token stream).
    std::vector<std::function<core::Subscription()>> afterSignIn;
};

} // namespace orv
