#include "platform/auth/auth_service.h"

namespace orv::auth {

AuthService::AuthService()
    : m_authState(MaybeUser())
    , m_idToken(MaybeUser())
    , m_userChanges(MaybeUser()) {}

AuthService::~AuthService() = default;

void AuthService::publish(MaybeUser user, bool tokenChanged) {
    const auto uidOf = [](const MaybeUser &u) { return u ? u->uid : QString(); };
    const bool accountChanged =
        uidOf(user) != uidOf(m_user) || user.has_value() != m_user.has_value();
    const bool valueChanged = user != m_user;
    m_user = std::move(user);
    // Each subject is told after the state is stored, so listeners read it current.
    if (accountChanged)
        m_authState.add(m_user);
    if (accountChanged || tokenChanged)
        m_idToken.add(m_user);
    if (accountChanged || tokenChanged || valueChanged)
        m_userChanges.add(m_user);
}

} // namespace orv::auth
