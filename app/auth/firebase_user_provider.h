#pragma once

#include "auth/base_auth_user_provider.h"
#include "backend/schema/users_record.h"
#include "platform/core/stream.h"

#include <chrono>
#include <optional>

namespace orv {

// How long an event without account waits while nobody is signed in: a session
// restored right after start-up then replaces it unseen.
inline constexpr std::chrono::milliseconds kSignedOutDelay{1000};

// The signed-in-user stream: every sign-in change of the sign-in service as an
// OrvantoFirebaseUser, stored as currentUser() before it is delivered. An event
// without account while nobody is logged in passes only after kSignedOutDelay;
// a newer event replaces a waiting one.
core::Stream<BaseAuthUserPtr> orvantoFirebaseUserStream();

// The signed-in account's users record, live (absent while signed out), stored
// as currentUserRecord() before it is delivered. One database subscription
// however many listen. A document that is missing or cannot be read gives a
// console line and is not delivered.
const core::Stream<std::optional<UsersRecord>> &authenticatedUserStream();

// The ID token at every change of account or token (absent while signed out).
const core::Stream<std::optional<QString>> &jwtTokenStream();

} // namespace orv
