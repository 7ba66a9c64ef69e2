#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orv {

// One event of the signed-in-user stream, as the router needs it: whether an
// account is signed in, and its uid when known.
struct SignInEvent {
    bool loggedIn = false;
    std::optional<QString> uid;

    bool operator==(const SignInEvent &) const = default;
};

// The router's refresh notifier: follows the signed-in user and the splash.
class AppStateNotifier : public QObject {
    Q_OBJECT
public:
    AppStateNotifier() = default;

    // The process-wide notifier, created on first use.
    static AppStateNotifier *instance();

    const std::optional<SignInEvent> &user() const { return m_user; }
    bool showingSplashImage() const { return m_showingSplashImage; }
    bool refreshOnAuthChange() const { return m_refreshOnAuthChange; }

    bool loggedIn() const { return m_user && m_user->loggedIn; }
    // No remembered redirect location: a guarded route goes to the login page
    // without coming back by itself.
    bool shouldRedirect() const { return false; }
    // While true every route shows the splash instead of its page.
    bool showsSplash() const { return !m_user || m_showingSplashImage; }

    // Takes a new signed-in-user value; notifies unless the uid is unchanged or
    // the event was announced by prepareAuthEvent.
    void update(const SignInEvent &newUser);
    void stopShowingSplashImage();
    // The next sign-in event does not refresh the router.
    void prepareAuthEvent() { m_refreshOnAuthChange = false; }

    // Back to the state of a fresh process (tests start several roots).
    void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    std::optional<SignInEvent> m_user;
    bool m_showingSplashImage = true;
    bool m_refreshOnAuthChange = true;
};

} // namespace orv
