#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class QWidget;

namespace orv {

namespace auth {
class AuthService;
}
namespace db {
class Database;
}

class MyApp;

// The platform services the library's start-up takes from the host.
struct ApplicationPlatform {
    // The document database the application reads and writes.
    std::shared_ptr<db::Database> database;
    // The sign-in service; the root follows its sign-in state until the
    // signed-in-user stream of the server API takes its place, and the route
    // guard asks it whether an account is signed in.
    auth::AuthService *auth = nullptr;
};

// The library's start-up, in its fixed order: the database, the Italian
// locale, the theme, the application state, then the root `MyApp` placed in
// `host` (as the central widget of a QMainWindow, else filling the widget).
// Completes with the root once it is shown.
QCoro::Task<QPointer<MyApp>> runApplication(ApplicationPlatform platform, QWidget *host);

} // namespace orv
