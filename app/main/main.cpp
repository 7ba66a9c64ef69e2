/*
 * Starts the application inside a host widget. It keeps the platform services for the life of the
 * process, hands them to the library, awaits the preparation steps one after another, then builds
 * and shows the root. The hooks must be filled before `MyApp` is constructed, because its
 * constructor reads them once. A preparation step that fails is logged and the next one still
 * runs, while a cancellation passes through to the caller.
 */
#include "main/main.h"

#include "app_state/app_locale.h"
#include "app_state/app_state.h"
#include "backend/firestore.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "main/my_app.h"
#include "main/platform_wiring.h"
#include "platform/auth/auth_service.h"
#include "platform/core/cancelled.h"
#include "platform/db/database.h"
#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>

#include <exception>

namespace orv {

namespace {

SignInEvent toSignInEvent(const auth::MaybeUser &user) {
    if (!user)
        return SignInEvent{false, std::nullopt};
    return SignInEvent{true, user->uid};
}

// Wires the sign-in service into the root's and the router's seams, unless a
// later part has already put its own there.
void connectSignIn(auth::AuthService *service) {
    if (!service)
        return;
    auto &root = rootHooks();
    // `installPlatformServices` runs before this function, so a stream it has put in the hook is
    // kept.
    if (!root.signInStream) {
        root.signInStream = [service] {
            const core::Stream<auth::MaybeUser> states = service->authStateChanges();
            return core::Stream<SignInEvent>::create([states](core::Observer<SignInEvent> o) {
                return states.subscribe([o](const auth::MaybeUser &u) { o.next(toSignInEvent(u)); },
                                        [o](const core::StreamError &e) { o.error(e); });
            });
        };
    }
    auto &nav = navHooks();
    if (!nav.isSignedIn)
        nav.isSignedIn = [service] { return service->currentUser().has_value(); };
}

template <typename F> QCoro::Task<> startUpStep(const char *what, F step) {
    try {
        co_await step();
    } catch (const std::exception &e) {
        qWarning("Start-up step %s failed: %s", what, e.what());
    } catch (const core::Cancelled &) {
        // This clause must stand before the catch-all, which would otherwise log the cancellation
        // as a failed step and let the start-up go on.
        throw;
    } catch (...) {
        qWarning("Start-up step %s failed", what);
    }
}

// The cloud application: the database the host built from the platform's
// configuration becomes the one every record reads.
void initFirebase(const ApplicationPlatform &platform) {
    if (platform.database)
        setFirestore(platform.database);
}

// Holds shared ownership of the services beyond the end of `runApplication`: the hooks set by
// `connectSignIn` keep only a raw pointer to the sign-in service.
ApplicationPlatform &platformServices() {
    static ApplicationPlatform platform;
    return platform;
}

} // namespace

QCoro::Task<QPointer<MyApp>> runApplication(ApplicationPlatform platform, QWidget *host) {
    QPointer<QWidget> hostGuard(host);

    platformServices() = platform;
    initFirebase(platform);
    installPlatformServices(platform);
    connectSignIn(platform.auth.get());

    // Steps are named before each await: g++ 12 destroys a lambda temporary
    // inside co_await twice.
    const auto locale = [] { return configuraLocaleItaliano(); };
    co_await startUpStep("locale", locale);
    const auto theme = [] { return TesselFlowTheme::initialize(); };
    co_await startUpStep("theme", theme);
    const auto state = [] { return FFAppState::instance().initializePersistedState(); };
    co_await startUpStep("application state", state);

    // The host may have been deleted while a step was awaited. A null result tells the caller that
    // no root was made.
    if (!hostGuard)
        co_return QPointer<MyApp>();

    // Every page reaches the one FFAppState through FFAppState::instance().
    auto *app = new MyApp();
    installaColonnaNavDesktop(app);
    installaAzioniCartelle();
    installaAzioniSibe();
    if (auto *window = qobject_cast<QMainWindow *>(hostGuard.data())) {
        window->setCentralWidget(app);
    } else {
        QLayout *layout = hostGuard->layout();
        // A layout the host already has is reused, since a widget accepts only one. A new one gets
        // zero margins so that the root reaches the edges.
        if (!layout) {
            layout = new QVBoxLayout(hostGuard);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        app->setParent(hostGuard);
        layout->addWidget(app);
    }
    hostGuard->window()->setWindowTitle(QStringLiteral("Orvanto"));
    app->show();
    co_return QPointer<MyApp>(app);
}

} // namespace orv
