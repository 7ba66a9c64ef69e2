/*
 * Holds the process's current user in a single slot and answers questions about it.
 * setCurrentUser() replaces the slot's content and the getters read it afresh, so a change shows
 * at the next call. E-mail, name and photo come from the user's record first, and from the sign-in
 * user otherwise.
 */
#include "auth/base_auth_user_provider.h"

#include "backend/schema/users_record.h"

namespace orv {

namespace {
BaseAuthUserPtr &currentUserSlot() {
    static BaseAuthUserPtr user;
    return user;
}
} // namespace

BaseAuthUser::~BaseAuthUser() = default;

BaseAuthUserPtr currentUser() {
    return currentUserSlot();
}

void setCurrentUser(BaseAuthUserPtr user) {
    currentUserSlot() = std::move(user);
}

bool loggedIn() {
    const BaseAuthUserPtr user = currentUser();
    return user && user->loggedIn();
}

QString currentUserUid() {
    const BaseAuthUserPtr user = currentUser();
    return user ? user->uid().value_or(QString()) : QString();
}

QString currentUserEmail() {
    // A record wins even when its e-mail is empty; the sign-in user is asked only when there is no
    // record.
    if (const std::optional<UsersRecord> record = currentUserRecord())
        return record->email();
    const BaseAuthUserPtr user = currentUser();
    return user ? user->email().value_or(QString()) : QString();
}

QString currentUserDisplayName() {
    if (const std::optional<UsersRecord> record = currentUserRecord())
        return record->displayName();
    const BaseAuthUserPtr user = currentUser();
    return user ? user->displayName().value_or(QString()) : QString();
}

QString currentUserPhoto() {
    if (const std::optional<UsersRecord> record = currentUserRecord())
        return record->photoUrl();
    const BaseAuthUserPtr user = currentUser();
    return user ? user->photoUrl().value_or(QString()) : QString();
}

std::optional<db::DocumentReference> currentUserReference() {
    // Comes first because without a user the uid below would be an empty string, which identifies
    // no record.
    if (!loggedIn())
        return std::nullopt;
    return UsersRecord::collection().doc(currentUserUid());
}

} // namespace orv
