/*
 * Checks how buildPlatformServices turns a loaded configuration into running services, on real
 * files in temporary folders. It covers the choice between the embedded and cloud backends, the
 * modes of the files it creates or finds, and a database that cannot be opened or is damaged.
 * Failures show up in the returned struct: problems lists messages, while unusable holds the text
 * shown in place of the program. Damage inside the file appears there after awaitDatabaseCheck has
 * run on the services.
 */
#include "host/host_program.h"
#include "host/platform_services.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/db/embedded.h"
#include "platform/storage/file_storage.h"
#include "tests/support/run_task.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <sys/stat.h>

namespace orv::host {
namespace {

TEST(PlatformServices, EmbeddedBackendBuildsEveryService) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    // The folder does not exist yet; finding orvanto.db in it below proves that the build step
    // creates it.
    loaded.config.dataDirectory = dir.filePath(QStringLiteral("dati"));
    // The expected URL below has no spaces around it, so the setting must be trimmed before it is
    // used.
    loaded.config.updateFeed = QStringLiteral(" https://orvanto.example/feed.json ");

    const PlatformServices services = buildPlatformServices(loaded);
    EXPECT_TRUE(services.problems.isEmpty())
        << services.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(services.database && services.auth && services.functions && services.storage &&
                services.messaging && services.preferences);
    EXPECT_TRUE(services.iconBadge && services.filePicker && services.fileSaver && services.share &&
                services.linkOpener && services.clipboard && services.httpFetcher &&
                services.lifecycle);
    // The service is held through a base pointer, so a dynamic_cast tells which implementation was
    // chosen.
    EXPECT_NE(dynamic_cast<auth::EmbeddedAuthService *>(services.auth.get()), nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dati/orvanto.db"))));
    EXPECT_EQ(services.updateFeed, QUrl(QStringLiteral("https://orvanto.example/feed.json")));
}

// Whoever can read the data files can read everything and sign in as anyone:
// what the first start makes is for the computer account running it, under
// any umask.
TEST(PlatformServices, TheFirstStartMakesTheDataForItsOwnerOnly) {
    QTemporaryDir dir;
    // With this umask, ordinary creation would give 0755 folders and 0644 files, so the 0700 and
    // 0600 expected below have to come from the code under test. The umask is process-wide, which
    // is why the earlier value is kept to be put back.
    const mode_t umaskPrima = ::umask(0022);
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    loaded.config.dataDirectory = dir.filePath(QStringLiteral("utente/dati"));
    const PlatformServices services = buildPlatformServices(loaded);
    ASSERT_TRUE(services.database && services.storage && services.auth);
    const auto creato = test::run(services.auth->createUserWithEmailAndPassword(
        QStringLiteral("anna@example.com"), QStringLiteral("segreta123")));
    EXPECT_TRUE(creato.ok()) << creato.errorCode().toStdString();
    const auto caricato =
        test::run(services.storage->upload(QStringLiteral("documenti/a/referto.pdf"),
                                           QByteArray("%PDF"), QStringLiteral("application/pdf")));
    ASSERT_TRUE(caricato.ok()) << caricato.errorCode().toStdString();
    ::umask(umaskPrima);

    const auto modo = [&](const QString &relativo) -> int {
        struct stat info {};
        if (::stat(QFile::encodeName(dir.filePath(relativo)).constData(), &info) != 0)
            return -1;
        // Drops the file type bits and keeps the nine permission bits; a path that cannot be read
        // gives -1, which matches no expected mode.
        return int(info.st_mode & 0777);
    };
    const struct {
        const char *percorso;
        int modo;
    } attesi[] = {
        {"utente", 0700},
        {"utente/dati", 0700},
        {"utente/dati/orvanto.db", 0600},
        {"utente/dati/storage", 0700},
        {"utente/dati/storage/documenti/a", 0700},
        {"utente/dati/storage/documenti/a/referto.pdf", 0600},
    };
    for (const auto &a : attesi)
        EXPECT_EQ(modo(QString::fromLatin1(a.percorso)), a.modo) << a.percorso;
    // And everything else in the folder (the database's logs too).
    QDirIterator tutti(dir.filePath(QStringLiteral("utente/dati")),
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    int visti = 0;
    // Catches files the table does not name. A folder needs 0700 because its owner must be able to
    // enter it, a file 0600.
    while (tutti.hasNext()) {
        const QString relativo = QDir(dir.path()).relativeFilePath(tutti.next());
        EXPECT_EQ(modo(relativo), tutti.fileInfo().isDir() ? 0700 : 0600) << relativo.toStdString();
        ++visti;
    }
    // The table implies five entries below dati, counting documenti. Asking for six makes sure the
    // walk met something more, and did not pass by finding nothing.
    EXPECT_GE(visti, 6);
}

// Data an older version or a person left readable to others is made private
// again at the next start; what is private already stays as it is.
TEST(PlatformServices, DataLeftReadableToOthersIsMadePrivateAtStart) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    loaded.config.dataDirectory = dir.filePath(QStringLiteral("dati"));
    { const PlatformServices prima = buildPlatformServices(loaded); }
    // The first set of services has been destroyed by now, so the modes are loosened between two
    // runs and the next build meets them as a fresh start would.
    const QByteArray cartella = QFile::encodeName(loaded.config.dataDirectory);
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("dati/orvanto.db")));
    ASSERT_EQ(::chmod(cartella.constData(), 0755), 0);
    ASSERT_EQ(::chmod(file.constData(), 0664), 0);

    const PlatformServices services = buildPlatformServices(loaded);
    EXPECT_TRUE(services.problems.isEmpty())
        << services.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(services.database);
    const auto modo = [](const QByteArray &percorso) {
        struct stat info {};
        // The wider mask takes in the setuid, setgid and sticky bits, so these must be clear as
        // well.
        return ::stat(percorso.constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(modo(cartella), 0700);
    EXPECT_EQ(modo(file), 0600);
}

TEST(PlatformServices, CloudBackendSaysWhatServesLocally) {
    QTemporaryDir dir;
    // The second member carries a problem found while loading the configuration, which must reach
    // services.problems ahead of what the build adds.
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
    // One message is passed on from loading and one comes from the build itself; the latter must
    // not name the database, since the cloud one is in use.
    ASSERT_EQ(services.problems.size(), 2);
    EXPECT_TRUE(services.problems[0].contains(QStringLiteral("platform.json: backend")));
    EXPECT_FALSE(services.problems[1].contains(QStringLiteral("Database")));
    EXPECT_TRUE(services.updateFeed.isEmpty());
}

// A database file that cannot be opened leaves the program unusable: the
// window says so with the reason and the file. A file that is no database
// (or an emptied one) is damaged, and the window says what to do.
TEST(PlatformServices, AnUnopenableDatabaseIsShownInTheWholeWindow) {
    struct Case {
        const char *name;
        QByteArray content; // a folder in the file's place when null
        QString shownFirst;
    };
    // QByteArray("") is empty but not null, so the second case writes a file of zero bytes, while
    // the default-constructed one is null and selects the folder.
    const QList<Case> cases{
        {"non è un database", QByteArray(8192, 'x'), QStringLiteral("Database danneggiato: ")},
        {"vuoto", QByteArray(""), QStringLiteral("Database danneggiato: ")},
        {"una cartella", QByteArray(), QStringLiteral("Impossibile aprire ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
        loaded.config.dataDirectory = dir.path();
        const QString file = dir.filePath(QStringLiteral("orvanto.db"));
        if (c.content.isNull()) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("orvanto.db")));
        } else {
            QFile garbage(file);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(c.content);
        }

        const PlatformServices services = buildPlatformServices(loaded);
        EXPECT_FALSE(services.database);
        EXPECT_TRUE(services.unusable.startsWith(c.shownFirst)) << services.unusable.toStdString();
        EXPECT_TRUE(services.unusable.contains(QDir::toNativeSeparators(file)));
        // A folder in the way is an opening failure, not damage, so the text gives a reason and
        // the damage checks below are skipped.
        if (c.content.isNull()) {
            EXPECT_TRUE(services.unusable.contains(QStringLiteral("Motivo: ")));
            continue;
        }
        EXPECT_TRUE(services.unusable.startsWith(QStringLiteral("Database danneggiato: ") + file));
        EXPECT_TRUE(services.unusable.contains(QStringLiteral("orvanto-admin check ") + file));
        // Nothing wrote to it: the accounts were not opened on it.
        EXPECT_EQ(QFileInfo(file).size(), c.content.size());

        QWidget window;
        window.resize(800, 500);
        QWidget *view = createUnusableView(services.unusable, &window);
        view->resize(window.size());
        window.show();
        test::settle();
        auto *label = qobject_cast<QLabel *>(view);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), services.unusable);
        if (c.content.size() > 0)
            test::salvaPng(&window, QStringLiteral("avvio_impossibile"));
    }
}

// Pages overwritten inside the file: opening succeeds, the check off the UI
// thread finds the damage, and the program is unusable whatever else failed.
TEST(PlatformServices, TheFileCheckMakesADamagedDatabaseUnusable) {
    QTemporaryDir dir;
    config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
    loaded.config.dataDirectory = dir.path();
    const QString file = dir.filePath(QStringLiteral("orvanto.db"));
    {
        PlatformServices sound = buildPlatformServices(loaded);
        ASSERT_TRUE(sound.database);
        // The check runs to its end before the writes begin, and must find nothing wrong in the
        // new file.
        test::run(awaitDatabaseCheck(sound));
        EXPECT_TRUE(sound.unusable.isEmpty()) << sound.unusable.toStdString();
        db::WriteBatch batch = sound.database->batch();
        for (int i = 0; i < 3000; ++i) {
            batch.set(
                db::Database::doc(QStringLiteral("cose/c%1").arg(i)),
                {{QStringLiteral("v"), i}, {QStringLiteral("s"), QString(40, QLatin1Char('x'))}});
            // Commits in groups of 500. The 3000 documents make exactly six groups, the last at i
            // = 2999, so none is left uncommitted after the loop.
            if (batch.writes().size() == 500) {
                ASSERT_TRUE(test::run(batch.commit()).ok());
                batch = sound.database->batch();
            }
        }
    }
    {
        // The services are destroyed at the end of the block above, so the file is overwritten
        // after they have let go of it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        ASSERT_GT(pages, 20);
        // Three blocks from the middle are replaced, for example 10, 11 and 12 of 21. The start of
        // the file stays intact, which lets the database open; having more than 20 blocks keeps
        // the damage well away from it.
        for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
            f.seek(page * 4096);
            f.write(QByteArray(4096, char(0x5A)));
        }
    }
    PlatformServices services = buildPlatformServices(loaded);
    // Without this wait unusable might still be empty, because the damage is not found while
    // opening.
    test::run(awaitDatabaseCheck(services));
    EXPECT_TRUE(services.unusable.startsWith(QStringLiteral("Database danneggiato: ") + file))
        << services.unusable.toStdString();
    EXPECT_TRUE(services.unusable.contains(QStringLiteral("orvanto-admin check ") + file));
}

} // namespace
} // namespace orv::host
