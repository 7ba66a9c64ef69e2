#pragma once

namespace orv {

struct ApplicationPlatform;

// Hands the host's platform services to the parts of the library that keep
// their own process-wide handle on them (server actions, badge, links).
void installPlatformServices(const ApplicationPlatform &platform);

} // namespace orv
