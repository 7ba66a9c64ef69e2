#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace orv::functions {
class FunctionsClient;
}
namespace orv::desktop {
class IconBadge;
class AppLifecycle;
class LinkOpener;
class HttpFetcher;
class FilePicker;
class FileSaver;
class ShareService;
class Clipboard;
} // namespace orv::desktop
namespace orv::storage {
class FileStorage;
}

namespace orv {

// The platform services the server actions use, set once by the start-up (and
// by tests). Each may be unset: a server call then fails with "unavailable",
// the badge and the lifecycle recount do nothing, an export link is not opened.

// The client of the callable functions of the default project, region
// "europe-west1"; one for the whole process.
std::shared_ptr<functions::FunctionsClient> functionsClient();
void setFunctionsClient(std::shared_ptr<functions::FunctionsClient> client);

std::shared_ptr<desktop::IconBadge> iconBadge();
void setIconBadge(std::shared_ptr<desktop::IconBadge> badge);

std::shared_ptr<desktop::AppLifecycle> appLifecycle();
void setAppLifecycle(std::shared_ptr<desktop::AppLifecycle> lifecycle);

std::shared_ptr<desktop::LinkOpener> linkOpener();
void setLinkOpener(std::shared_ptr<desktop::LinkOpener> opener);
// The file storage and the file picker of the pages that upload documents;
// unset, an upload fails with "unavailable".
std::shared_ptr<storage::FileStorage> fileStorage();
void setFileStorage(std::shared_ptr<storage::FileStorage> storage);
// Whether a stored address is one of the file storage's own: a stored address
// could point anywhere, so only those are opened.
bool indirizzoDellArchivio(const QUrl &indirizzo);
std::shared_ptr<desktop::FilePicker> filePicker();
void setFilePicker(std::shared_ptr<desktop::FilePicker> picker);
// Downloads pictures by address; unset, nothing is downloaded.
std::shared_ptr<desktop::HttpFetcher> httpFetcher();
void setHttpFetcher(std::shared_ptr<desktop::HttpFetcher> fetcher);
// Saving a file where the user chooses and the share sheet; unset, a save
// fails with "unavailable" and a share is unavailable.
std::shared_ptr<desktop::FileSaver> fileSaver();
void setFileSaver(std::shared_ptr<desktop::FileSaver> saver);
std::shared_ptr<desktop::ShareService> shareService();
void setShareService(std::shared_ptr<desktop::ShareService> share);

// Copies text for the user; unset, nothing is copied.
std::shared_ptr<desktop::Clipboard> clipboard();
void setClipboard(std::shared_ptr<desktop::Clipboard> clipboard);
// The deployment's privacy-policy address (empty when not configured).
QString privacyPolicyUrl();
void setPrivacyPolicyUrl(QString url);

// The signed-in account's e-mail, empty when signed out. The sign-in layer
// plugs its own reader in at start-up; until then the e-mail is empty.
using CurrentUserEmailReader = std::function<QString()>;
void setCurrentUserEmailReader(CurrentUserEmailReader reader);
QString actionsCurrentUserEmail();

} // namespace orv
