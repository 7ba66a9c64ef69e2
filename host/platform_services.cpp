/*
 * Builds the services the application starts with from a loaded configuration, over either an
 * embedded database file or the cloud backend. A service that fails to open does not stop the
 * build: the failure is logged and added to `problems`, and one that leaves no database or no
 * accounts also fills `unusable`. Later steps lean on earlier ones: the database needs the data
 * folder, the embedded accounts need the open database, and the cloud database and the functions
 * client take their ID token from the accounts. After the build, awaitDatabaseCheck() can still
 * declare the program unusable.
 */
#include "host/platform_services.h"

#include "backend/firestore.h"

#include "host/cloud_database_loader.h"
#include "host/updater.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/auth/keyring.h"
#include "platform/core/private_files.h"
#include "platform/db/embedded.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/icon_badge.h"
#include "platform/desktop/link_opener.h"
#include "platform/desktop/share_service.h"
#include "platform/functions/http_functions_client.h"
#include "platform/messaging/messaging.h"
#include "platform/prefs/preferences.h"
#include "platform/storage/embedded_file_storage.h"

#include <QDebug>
#include <QDir>

namespace orv::host {

namespace {

const QString kDatabaseFile = QStringLiteral("orvanto.db");
const QString kKeyringService = QStringLiteral("Orvanto");

// Leaves `unusable` alone, so a failure the program cannot survive must also go through unusable()
// or refuseDamaged().
void problem(PlatformServices &services, const QString &text) {
    qWarning().noquote() << text;
    services.problems.append(text);
}

// The first service the program cannot do without that failed to open.
void unusable(PlatformServices &services, const QString &what, const QString &reason,
              const QString &file) {
    // The first reason stays: a later failure must not hide the one that came before it.
    if (!services.unusable.isEmpty())
        return;
    // Both values go into one arg() call, so a "%1" or "%2" inside the reason is shown as it is
    // and not replaced.
    services.unusable = QStringLiteral("Impossibile aprire %1.\n\nMotivo: %2").arg(what, reason);
    if (!file.isEmpty())
        services.unusable += QStringLiteral("\nFile: ") + QDir::toNativeSeparators(file);
}

// A data folder or database made readable to others (by an older version or
// by hand) is made private again; when that is not possible, the user is told
// once why.
void restrictDataToOwner(PlatformServices &services, const QString &databasePath) {
    // "-wal" and "-shm" are the names SQLite gives the files it keeps beside a database in
    // write-ahead mode. The log can hold rows not yet in the main file, so it needs the same
    // protection.
    const QStringList paths = {services.dataDirectory, databasePath,
                               databasePath + QStringLiteral("-wal"),
                               databasePath + QStringLiteral("-shm")};
    for (const QString &path : paths) {
        // A value is the reason of a failure; an empty optional means success.
        if (const auto reason = core::restrictToOwner(path)) {
            problem(services, QStringLiteral("I dati restano leggibili da altri utenti del "
                                             "computer (%1): %2")
                                  .arg(QDir::toNativeSeparators(path), *reason));
            return;
        }
    }
}

// Assigns without looking at what is already there, unlike unusable(), so damage found later
// replaces any reason noted before.
void refuseDamaged(PlatformServices &services, const core::Error &error, const QString &file) {
    services.unusable = damagedDatabaseText(error.message, file);
}

// On failure `services.database` stays null, which buildPlatformServices() takes as the sign not
// to open the accounts.
void openEmbedded(PlatformServices &services, const QString &databasePath) {
    db::EmbeddedOptions databaseOptions;
    databaseOptions.indexFile = indexDefinitionsFile();
    auto opened = db::openEmbeddedDatabase(databasePath, databaseOptions);
    if (opened.ok()) {
        services.database = opened.value();
        return;
    }
    problem(services, QStringLiteral("Database non disponibile: ") + opened.error().message);
    // Only the "data-loss" code gets the text about restoring a backup copy; other errors get the
    // general one with reason and file.
    if (opened.error().code == QLatin1String("data-loss"))
        refuseDamaged(services, opened.error(), databasePath);
    else
        unusable(services, QStringLiteral("il database"), opened.error().message, databasePath);
}

// Takes its arguments by value: the caller does not wait, so the coroutine must hold the opener
// and the URL itself until the link has been handled.
QCoro::Task<> openQuietly(std::shared_ptr<desktop::LinkOpener> opener, QUrl url) {
    const core::Status status = co_await opener->openLink(url);
    if (!status)
        qWarning().noquote() << "Link" << url.toString() << "not opened:" << status.error().message;
}

// The signed-in user's ID token, for the services that send it with their calls.
std::function<QCoro::Task<core::Result<QString>>(bool)>
idTokenSource(const std::shared_ptr<auth::AuthService> &auth) {
    // The weak pointer keeps the services that hold this source from keeping the accounts alive.
    // Once the accounts are gone, a call fails with "unauthenticated".
    return [weak = std::weak_ptr<auth::AuthService>(auth)](
               bool forceRefresh) -> QCoro::Task<core::Result<QString>> {
        // `live` owns the service until the token has arrived, so it cannot be destroyed in the
        // middle of the call.
        if (auto live = weak.lock())
            co_return co_await live->idToken(forceRefresh);
        co_return core::Result<QString>::failure(QStringLiteral("unauthenticated"));
    };
}

} // namespace

void PlatformServices::configureUpdater(Updater &updater) const {
    if (!linkOpener) {
        updater.setLinkOpener(&openWebPage);
        return;
    }
    // The lambda has its own share of the opener, so it stays valid after this struct is gone.
    updater.setLinkOpener([opener = linkOpener](const QUrl &url) {
        openQuietly(opener, url);
        // Opening is asynchronous, so true only says that it was started; a failure is logged by
        // openQuietly() and does not reach the updater.
        return true;
    });
}

PlatformServices buildPlatformServices(const config::LoadedConfig &loaded) {
    PlatformServices services;
    services.config = loaded.config;
    const config::PlatformConfig &config = services.config;
    for (const QString &warning : loaded.warnings)
        problem(services, QStringLiteral("Configurazione: ") + warning);

    services.dataDirectory = config.dataDirectory;
    // Not fatal by itself: the build goes on, and with the embedded backend the database opening
    // decides whether the program can work.
    if (!core::makePrivateFolder(services.dataDirectory))
        problem(services,
                QStringLiteral("Cartella dei dati non disponibile: ") + services.dataDirectory);
    const QString databasePath = QDir(services.dataDirectory).filePath(kDatabaseFile);
    restrictDataToOwner(services, databasePath);
    const bool cloud = config.backend == config::Backend::Cloud;

    // Files are kept in the data folder with both backends. The local variable is needed again
    // below for ownUrlCheck().
    auto storage = std::make_shared<storage::EmbeddedFileStorage>(
        storage::EmbeddedFileStorage::folderIn(services.dataDirectory));
    services.storage = storage;

    // The database opens before the accounts in the same file: a damaged or
    // emptied file is refused before anything writes to it.
    if (!cloud)
        openEmbedded(services, databasePath);

    auto keyring = std::make_shared<auth::SystemKeyring>(kKeyringService);
    // When the embedded database did not open, neither branch runs and `services.auth` stays null,
    // with the database's failure as the reason shown.
    if (cloud) {
        services.auth = std::make_shared<auth::CloudAuthService>(
            auth::CloudAuthOptions{config.cloud.apiKey, config.emulators.auth}, keyring);
    } else if (services.database) {
        auth::EmbeddedAuthOptions options;
        options.databasePath = databasePath;
        options.allowDirectEmailChange = config.allowDirectEmailChange;
        if (auto opened = auth::EmbeddedAuthService::open(options, keyring); opened.ok())
            services.auth = std::shared_ptr<auth::AuthService>(std::move(opened.value()));
        else {
            problem(services, QStringLiteral("Accesso non disponibile: ") + opened.error().message);
            unusable(services, QStringLiteral("gli account"), opened.error().message, databasePath);
        }
    }

    if (cloud) {
        // The database sends the signed-in user's ID token with every call.
        db::CloudDatabaseOptions options;
        options.projectId = config.cloud.projectId;
        options.emulatorAddress = config.emulators.firestore;
        // The accounts must exist by now, since the source is made from `services.auth`.
        options.idToken = idTokenSource(services.auth);
        if (auto opened = openCloudDatabaseModule(options); opened.ok()) {
            services.database = opened.value();
        } else {
            problem(services,
                    QStringLiteral("Database non disponibile: ") + opened.error().message);
            // There is no local file to name, so the message leaves out its file line.
            unusable(services, QStringLiteral("il database"), opened.error().message, {});
        }
        // Cloud file storage is not available on this platform yet.
        problem(services, QStringLiteral("Archivio file cloud non disponibile: uso quello locale"));
    }

    // The functions client is made with both backends, so its project and region come from the
    // cloud settings even when the database is embedded.
    functions::FunctionsEndpoint endpoint;
    endpoint.projectId = config.cloud.projectId;
    endpoint.region = config.cloud.functionsRegion;
    endpoint.emulatorHost = config.emulators.functions;
    // Stays empty without accounts. Otherwise it asks with false, so this client cannot force a
    // token refresh, while the cloud database gets the source with its flag.
    functions::IdTokenProvider idToken;
    if (services.auth)
        idToken = [source = idTokenSource(services.auth)] { return source(false); };
    services.functions = std::make_shared<functions::HttpFunctionsClient>(endpoint, idToken);

    services.messaging = std::make_shared<messaging::LocalMessaging>();
    services.preferences =
        std::make_shared<prefs::QSettingsPreferences>(prefs::QSettingsPreferences::defaultPath());

    // The link opener and the downloader get the same check, so both judge a URL by one rule.
    const desktop::OwnFileCheck ownFile = storage->ownUrlCheck();
    services.iconBadge = std::make_shared<desktop::LauncherEntryBadge>();
    services.filePicker = std::make_shared<desktop::DialogFilePicker>();
    services.fileSaver = std::make_shared<desktop::DialogFileSaver>();
    services.share = std::make_shared<desktop::DesktopShareService>();
    services.linkOpener = std::make_shared<desktop::DesktopLinkOpener>(ownFile);
    services.clipboard = std::make_shared<desktop::SystemClipboard>();
    services.httpFetcher = std::make_shared<desktop::NetworkHttpFetcher>(
        ownFile, nullptr, std::chrono::seconds(config.downloadTimeoutSeconds));
    services.lifecycle = std::make_shared<desktop::QtAppLifecycle>();

    // A setting of blanks only becomes an empty URL, which Updater::check() answers with
    // NotConfigured and not with an invalid address.
    services.updateFeed = QUrl(config.updateFeed.trimmed());
    services.privacyPolicyUrl = config.privacyPolicyUrl;
    return services;
}

QString damagedDatabaseText(const QString &reason, const QString &file) {
    const QString native = QDir::toNativeSeparators(file);
    return reason +
           QStringLiteral("\n\nOrvanto non usa un file danneggiato, per non perdere altri dati."
                          "\nChiudi il programma e rimetti al suo posto una copia di sicurezza "
                          "del file.\nPer un controllo completo: orvanto-admin check ") +
           native;
}

// `services` is held by reference across the wait, so it must stay in place until the task has
// finished.
QCoro::Task<> awaitDatabaseCheck(PlatformServices &services) {
    // The cast gives null for a missing database as well as for a cloud one. When it succeeds,
    // `embedded` keeps the database alive during the check.
    auto embedded = std::dynamic_pointer_cast<db::EmbeddedDatabase>(services.database);
    if (!embedded)
        co_return;
    const QString file = embedded->filePath();
    const core::Status verdict = co_await embedded->fileCheck();
    if (!verdict) {
        problem(services, verdict.error().message);
        // The damage is the reason, whatever else failed on the same file.
        refuseDamaged(services, verdict.error(), file);
    }
}

PlatformServices buildPlatformServices() {
    return buildPlatformServices(config::loadPlatformConfig(config::defaultPlatformConfigPath()));
}

} // namespace orv::host
