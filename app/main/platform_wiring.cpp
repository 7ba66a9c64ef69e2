#include "main/platform_wiring.h"

#include "auth/base_auth_user_provider.h"
#include "auth/session_hooks.h"
#include "components/avvio_componenti/avvio_componenti.h"
#include "custom_code/actions/action_services.h"
#include "main/main.h"
#include "main/my_app.h"
#include "rspp/documenti/installa_dialoghi.h"
#include "tessel_flow/router/nav.h"

namespace orv {

void installPlatformServices(const ApplicationPlatform &platform) {
    setFunctionsClient(platform.functions);
    setIconBadge(platform.iconBadge);
    setAppLifecycle(platform.lifecycle);
    setLinkOpener(platform.linkOpener);
    setFileStorage(platform.storage);
    setFilePicker(platform.filePicker);
    setHttpFetcher(platform.httpFetcher);
    setFileSaver(platform.fileSaver);
    setShareService(platform.share);
    setClipboard(platform.clipboard);
    setPrivacyPolicyUrl(platform.privacyPolicyUrl);
    installaDialoghiDocumenti();

    // The root follows the signed-in user and every routed page handles the
    // opened notifications.
    if (platform.auth)
        installSessionHooks(rootHooks(), navHooks(), platform.auth, platform.messaging);
    setCurrentUserEmailReader([] { return currentUserEmail(); });
    // Role guard, kitchen map and action journal follow the signed-in user.
    installComponentiCondivisi(rootHooks(), platform.preferences);
}

} // namespace orv
