/*
 * Keeps the latest sign-in event and the splash flag, and emits changed() when the router should
 * read them again.
 */
#include "tessel_flow/router/app_state_notifier.h"

namespace orv {

AppStateNotifier *AppStateNotifier::instance() {
    static auto *notifier = new AppStateNotifier(); // lives until exit
    return notifier;
}

void AppStateNotifier::update(const SignInEvent &newUser) {
    bool shouldUpdate = true;
    // Two known, equal uids count as no change; if either is missing, the event counts as a
    // change.
    if (m_user && m_user->uid && newUser.uid)
        shouldUpdate = *m_user->uid != *newUser.uid;
    m_user = newUser;
    if (m_refreshOnAuthChange && shouldUpdate)
        Q_EMIT changed();
    m_refreshOnAuthChange = true;
}

void AppStateNotifier::stopShowingSplashImage() {
    m_showingSplashImage = false;
    Q_EMIT changed();
}

void AppStateNotifier::resetForTesting() {
    m_user.reset();
    m_showingSplashImage = true;
    m_refreshOnAuthChange = true;
}

} // namespace orv
