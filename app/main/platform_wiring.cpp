#include "main/platform_wiring.h"

#include "custom_code/actions/action_services.h"
#include "main/main.h"

namespace orv {

void installPlatformServices(const ApplicationPlatform &platform) {
    setFunctionsClient(platform.functions);
    setIconBadge(platform.iconBadge);
    setAppLifecycle(platform.lifecycle);
    setLinkOpener(platform.linkOpener);
}

} // namespace orv
