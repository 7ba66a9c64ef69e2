/*
 * Keeps one process-wide table of platform services and hands them to the code that needs them.
 * The start-up fills it through the setters, and the getters return what was stored last, or a
 * null pointer when nothing was. Nothing here creates a default service, so a caller must test the
 * pointer before using it. The e-mail is the exception: the table holds a reader, which is asked
 * again at each call.
 */
#include "custom_code/actions/action_services.h"

#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/icon_badge.h"
#include "platform/desktop/link_opener.h"
#include "platform/functions/functions_client.h"
#include "platform/storage/file_storage.h"

namespace orv {

namespace {

struct Services {
    std::shared_ptr<functions::FunctionsClient> functions;
    std::shared_ptr<desktop::IconBadge> badge;
    std::shared_ptr<desktop::AppLifecycle> lifecycle;
    std::shared_ptr<desktop::LinkOpener> opener;
    std::shared_ptr<desktop::HttpFetcher> fetcher;
    std::shared_ptr<storage::FileStorage> storage;
    std::shared_ptr<desktop::FilePicker> picker;
    std::shared_ptr<desktop::FileSaver> saver;
    std::shared_ptr<desktop::ShareService> share;
    std::shared_ptr<desktop::Clipboard> clipboard;
    QString privacyPolicyUrl;
    CurrentUserEmailReader email;
};

// The table is built empty on the first call, so a setter may run early without depending on the
// initialisation order of globals in other files.
Services &services() {
    static Services s;
    return s;
}

} // namespace

// Returns a copy of the shared pointer, as the other service getters do: a caller that holds it
// keeps its service alive even if a setter replaces the entry meanwhile.
std::shared_ptr<functions::FunctionsClient> functionsClient() {
    return services().functions;
}

void setFunctionsClient(std::shared_ptr<functions::FunctionsClient> client) {
    services().functions = std::move(client);
}

std::shared_ptr<desktop::IconBadge> iconBadge() {
    return services().badge;
}

void setIconBadge(std::shared_ptr<desktop::IconBadge> badge) {
    services().badge = std::move(badge);
}

std::shared_ptr<desktop::AppLifecycle> appLifecycle() {
    return services().lifecycle;
}

void setAppLifecycle(std::shared_ptr<desktop::AppLifecycle> lifecycle) {
    services().lifecycle = std::move(lifecycle);
}

std::shared_ptr<desktop::LinkOpener> linkOpener() {
    return services().opener;
}

void setLinkOpener(std::shared_ptr<desktop::LinkOpener> opener) {
    services().opener = std::move(opener);
}

std::shared_ptr<storage::FileStorage> fileStorage() {
    return services().storage;
}

// The storage decides by trying to turn the address into one of its paths. With no storage set the
// answer is false, so no address is accepted.
bool indirizzoDellArchivio(const QUrl &indirizzo) {
    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    return archivio && archivio->pathOf(indirizzo).has_value();
}

void setFileStorage(std::shared_ptr<storage::FileStorage> storage) {
    services().storage = std::move(storage);
}

std::shared_ptr<desktop::FilePicker> filePicker() {
    return services().picker;
}

void setFilePicker(std::shared_ptr<desktop::FilePicker> picker) {
    services().picker = std::move(picker);
}

std::shared_ptr<desktop::HttpFetcher> httpFetcher() {
    return services().fetcher;
}

void setHttpFetcher(std::shared_ptr<desktop::HttpFetcher> fetcher) {
    services().fetcher = std::move(fetcher);
}

std::shared_ptr<desktop::FileSaver> fileSaver() {
    return services().saver;
}

void setFileSaver(std::shared_ptr<desktop::FileSaver> saver) {
    services().saver = std::move(saver);
}

std::shared_ptr<desktop::ShareService> shareService() {
    return services().share;
}

void setShareService(std::shared_ptr<desktop::ShareService> share) {
    services().share = std::move(share);
}

std::shared_ptr<desktop::Clipboard> clipboard() {
    return services().clipboard;
}

void setClipboard(std::shared_ptr<desktop::Clipboard> clipboard) {
    services().clipboard = std::move(clipboard);
}

QString privacyPolicyUrl() {
    return services().privacyPolicyUrl;
}

void setPrivacyPolicyUrl(QString url) {
    services().privacyPolicyUrl = std::move(url);
}

void setCurrentUserEmailReader(CurrentUserEmailReader reader) {
    services().email = std::move(reader);
}

// Calling an empty std::function would throw, hence the test before the call. The result is not
// cached, so it follows a later sign-in or sign-out.
QString actionsCurrentUserEmail() {
    const CurrentUserEmailReader &reader = services().email;
    return reader ? reader() : QString();
}

} // namespace orv
