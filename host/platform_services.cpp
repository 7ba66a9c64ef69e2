#include "host/platform_services.h"

#include "host/updater.h"

namespace orv::host {

void PlatformServices::configureUpdater(Updater &updater) const {
    updater.setLinkOpener(&openWebPage);
}

PlatformServices buildPlatformServices() {
    return PlatformServices{};
}

} // namespace orv::host
