#pragma once

#include "backend/backend.h"
#include "platform/core/result.h"
#include "platform/db/path.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orv {

// Plain values of the signed-in account; each absent when the account has none.
struct AuthUserInfo {
    std::optional<QString> uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> photoUrl;

    bool operator==(const AuthUserInfo &) const = default;
};

// How a change of the sign-in e-mail ended.
enum class EmailChange {
    // The account's e-mail is the new one now.
    changed,
    // Only a link was sent to the new address; the e-mail changes once it is followed.
    verificationSent,
};

// The signed-in user as the application sees it.
class BaseAuthUser {
public:
    virtual ~BaseAuthUser();

    virtual bool loggedIn() const = 0;
    virtual AuthUserInfo authUserInfo() const = 0;
    virtual QCoro::Task<core::Result<EmailChange>> updateEmail(QString email) = 0;
    virtual QCoro::Task<core::Status> sendEmailVerification() = 0;

    std::optional<QString> uid() const { return authUserInfo().uid; }
    std::optional<QString> email() const { return authUserInfo().email; }
    std::optional<QString> displayName() const { return authUserInfo().displayName; }
    std::optional<QString> photoUrl() const { return authUserInfo().photoUrl; }
};

using BaseAuthUserPtr = std::shared_ptr<BaseAuthUser>;

// The signed-in user of the process: absent before the first sign-in event, then
// the last value of the signed-in-user stream (a wrapper without account when
// signed out).
BaseAuthUserPtr currentUser();
void setCurrentUser(BaseAuthUserPtr user);

// The current-user values every page reads; "" (or false, or absent) while
// nobody is signed in. The users record (currentUserRecord) wins over the
// account for e-mail, display name and photo, even when its value is empty.
bool loggedIn();
QString currentUserUid();
QString currentUserEmail();
QString currentUserDisplayName();
QString currentUserPhoto();
// The document of the signed-in account in "users"; absent when signed out.
std::optional<db::DocumentReference> currentUserReference();

} // namespace orv
