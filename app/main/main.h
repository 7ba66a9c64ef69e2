#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace orv {

namespace auth {
class AuthService;
}
namespace db {
class Database;
}
namespace desktop {
class AppLifecycle;
class Clipboard;
class FilePicker;
class FileSaver;
class HttpFetcher;
class IconBadge;
class LinkOpener;
class ShareService;
} // namespace desktop
namespace functions {
class FunctionsClient;
}
namespace messaging {
class Messaging;
}
namespace prefs {
class Preferences;
}
namespace storage {
class FileStorage;
}

class MyApp;

// The platform services the host registered, handed to the library's
// start-up. A service the host could not create is null.
struct ApplicationPlatform {
    // The document database the application reads and writes.
    std::shared_ptr<db::Database> database;
    // The sign-in service; the root follows its sign-in state until the
    // signed-in-user stream of the server API takes its place, and the route
    // guard asks it whether an account is signed in.
    std::shared_ptr<auth::AuthService> auth;
    std::shared_ptr<functions::FunctionsClient> functions;
    std::shared_ptr<storage::FileStorage> storage;
    std::shared_ptr<messaging::Messaging> messaging;
    std::shared_ptr<prefs::Preferences> preferences;
    std::shared_ptr<desktop::IconBadge> iconBadge;
    std::shared_ptr<desktop::FilePicker> filePicker;
    std::shared_ptr<desktop::FileSaver> fileSaver;
    std::shared_ptr<desktop::ShareService> share;
    std::shared_ptr<desktop::LinkOpener> linkOpener;
    std::shared_ptr<desktop::Clipboard> clipboard;
    std::shared_ptr<desktop::HttpFetcher> httpFetcher;
    std::shared_ptr<desktop::AppLifecycle> lifecycle;
    // The deployment's privacy-policy address for the assistant's consent page.
    QString privacyPolicyUrl;
};

// The library's start-up, in its fixed order: the database, the Italian
// locale, the theme, the application state, then the root `MyApp` placed in
// `host` (as the central widget of a QMainWindow, else filling the widget).
// Completes with the root once it is shown.
QCoro::Task<QPointer<MyApp>> runApplication(ApplicationPlatform platform, QWidget *host);

} // namespace orv
