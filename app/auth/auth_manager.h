#pragma once

#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace orv {

// What the sign-in and profile pages ask of the sign-in service. `context` is
// the asking page: messages go to its window, and none is shown once it is gone.
class AuthManager {
public:
    virtual ~AuthManager();

    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<core::Status> sendEmailVerification() = 0;
    virtual QCoro::Task<void> resetPassword(QString email, QWidget *context) = 0;
    virtual QCoro::Task<core::Status> updateEmail(QString email, QWidget *context) = 0;
};

} // namespace orv
