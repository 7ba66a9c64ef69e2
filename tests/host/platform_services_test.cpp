#include "host/host_program.h"
#include "host/platform_services.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/db/embedded.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(PlatformServices, EmbeddedBackendBuildsEveryService) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    loaded.config.dataDirectory = dir.filePath(QStringLiteral("dati"));
    loaded.config.updateFeed = QStringLiteral(" https://orvanto.example/feed.json ");

    const PlatformServices services = buildPlatformServices(loaded);
    EXPECT_TRUE(services.problems.isEmpty())
        << services.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(services.database && services.auth && services.functions && services.storage &&
                services.messaging && services.preferences);
    EXPECT_TRUE(services.iconBadge && services.filePicker && services.fileSaver && services.share &&
                services.linkOpener && services.clipboard && services.httpFetcher &&
                services.lifecycle);
    EXPECT_NE(dynamic_cast<auth::EmbeddedAuthService *>(services.auth.get()), nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dati/orvanto.db"))));
    EXPECT_EQ(services.updateFeed, QUrl(QStringLiteral("https://orvanto.example/feed.json")));
}

TEST(PlatformServices, CloudBackendSaysWhatServesLocally) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(),
                                {QStringLiteral("platform.json: backend")}};
    loaded.config.dataDirectory = dir.path();
    loaded.config.backend = config::Backend::Cloud;
    loaded.config.cloud.apiKey = QStringLiteral("demo-key");
    loaded.config.cloud.projectId = QStringLiteral("demo-orvanto");

    const PlatformServices services = buildPlatformServices(loaded);
    EXPECT_NE(dynamic_cast<auth::CloudAuthService *>(services.auth.get()), nullptr);
    EXPECT_TRUE(services.database && services.storage);
    EXPECT_EQ(dynamic_cast<db::EmbeddedDatabase *>(services.database.get()), nullptr)
        << "the cloud database serves";
    ASSERT_EQ(services.problems.size(), 2);
    EXPECT_TRUE(services.problems[0].contains(QStringLiteral("platform.json: backend")));
    EXPECT_FALSE(services.problems[1].contains(QStringLiteral("Database")));
    EXPECT_TRUE(services.updateFeed.isEmpty());
}

// A database file that cannot be opened leaves the program unusable: the
// window says so with the reason and the file.
TEST(PlatformServices, AnUnopenableDatabaseIsShownInTheWholeWindow) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    loaded.config.dataDirectory = dir.path();
    const QString file = dir.filePath(QStringLiteral("orvanto.db"));
    {
        QFile garbage(file);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }

    const PlatformServices services = buildPlatformServices(loaded);
    EXPECT_FALSE(services.database);
    EXPECT_TRUE(services.unusable.startsWith(QStringLiteral("Impossibile aprire ")))
        << services.unusable.toStdString();
    EXPECT_TRUE(services.unusable.contains(QStringLiteral("Motivo: ")));
    EXPECT_TRUE(services.unusable.contains(QDir::toNativeSeparators(file)));

    QWidget window;
    window.resize(800, 500);
    QWidget *view = createUnusableView(services.unusable, &window);
    view->resize(window.size());
    window.show();
    test::settle();
    auto *label = qobject_cast<QLabel *>(view);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), services.unusable);
    test::salvaPng(&window, QStringLiteral("avvio_impossibile"));
}

} // namespace
} // namespace orv::host
