#include "auth/auth_manager.h"

namespace orv {

AuthManager::~AuthManager() = default;

} // namespace orv
