/*
 * Runs the built program as a child process inside a throwaway home and judges it by the JSON dump
 * it writes, its exit status and the files it leaves. A test prepares or edits files in that home,
 * calls runOnce, which blocks until the program has ended, and compares the returned object with
 * literal values. The home is the state that carries over: settings saved by one start are read by
 * the next start of the same test. Files must therefore be closed before runOnce is called, or the
 * child may see half-written content.
 */
#include "host/platform_services.h"
#include "host/window_geometry.h"
#include "platform/db/database.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::host {
namespace {

// Starts the real program offscreen in a home of its own.
class ProgramTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so nothing runs on paths built from a
    // directory that could not be created.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString path(const QString &name) const { return home.filePath(name); }

    // Gives an empty object when the dump is missing, unreadable or malformed, so callers check
    // isEmpty() first. The checks inside are EXPECT because ASSERT needs a function returning
    // void; the dump is still read after a bad exit. If the program is still running after 30
    // seconds, the QProcess destructor kills it.
    QJsonObject runOnce(const QString &dumpName) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // The XDG variables win over HOME, so replacing HOME alone would leave a developer's
        // exported directories in use.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No session bus: the desktop keyring must not ask the user anything.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ORVANTO_PROGRAM),
                      {QStringLiteral("--self-test-dump"), path(dumpName)});
        // False as well when the program could not be started at all, for instance when
        // ORVANTO_PROGRAM names no executable.
        EXPECT_TRUE(program.waitForFinished(30000))
            << "the program did not end when its window closed";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        QFile dump(path(dumpName));
        if (!dump.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(dump.readAll()).object();
    }

    // Reads [x, y, width, height]. An array of another length, or a value that is no array, gives
    // a null rectangle, for which isValid() is false.
    static QRect rect(const QJsonValue &value) {
        const QJsonArray a = value.toArray();
        return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt())
                             : QRect();
    }

    // Lies under the XDG_CONFIG_HOME set in runOnce. The capital letter matters: on a
    // case-sensitive file system this is a different directory from the config/orvanto that holds
    // platform.json.
    QString settingsFile() const { return path(QStringLiteral("config/Orvanto/finestra.ini")); }

    // gtest builds a new fixture object per test, so tests never see each other's settings or
    // database; the directory is deleted with the fixture.
    QTemporaryDir home;
};

TEST_F(ProgramTest, FirstMenuAndWindowPlaceAcrossTwoStarts) {
    const QJsonObject first = runOnce(QStringLiteral("first.json"));
    ASSERT_FALSE(first.isEmpty()) << "no dump written";
    EXPECT_EQ(first.value(QStringLiteral("menu")).toArray(),
              (QJsonArray{QStringLiteral("Informazioni su Orvanto"), QStringLiteral("-"),
                          QStringLiteral("Controlla aggiornamenti…"), QStringLiteral("Esci")}));
    // The application's root took the placeholder's place.
    EXPECT_EQ(first.value(QStringLiteral("view")).toString(), QStringLiteral("orv::MyApp"));
    // Nobody is signed in: the splash, then the login page.
    EXPECT_TRUE(first.value(QStringLiteral("splashSeen")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("page")).toString(),
              QStringLiteral("orv::UtenteLoginWidget"));
    // First start: the whole window, frame included, fitted to the screen.
    const QRect available = rect(first.value(QStringLiteral("available")));
    // Without a usable screen area firstLaunchGeometry would be computed from a null rectangle and
    // the next comparison would prove little.
    ASSERT_TRUE(available.isValid());
    EXPECT_EQ(rect(first.value(QStringLiteral("frame"))), firstLaunchGeometry(available));
    const QRect inside = rect(first.value(QStringLiteral("geometry")));
    // What the login page does not use stays out of the process: the cloud
    // database's libraries (cloud backend only), qpdf (the first PDF) and the
    // image-format plug-ins (the first image read).
    const QJsonObject footprint = first.value(QStringLiteral("footprint")).toObject();
    EXPECT_GT(footprint.value(QStringLiteral("rssKiB")).toInteger(), 0);
    const QJsonArray libraries = footprint.value(QStringLiteral("libraryFiles")).toArray();
    // Guards the loop below, which would pass without checking anything if the list were missing
    // or empty.
    EXPECT_GT(libraries.size(), 10);
    for (const QJsonValue &library : libraries) {
        const QString file = library.toString();
        EXPECT_FALSE(file.contains(QStringLiteral("libgrpc")) ||
                     file.contains(QStringLiteral("libprotobuf")) ||
                     file.contains(QStringLiteral("orvanto_cloud_database")) ||
                     file.contains(QStringLiteral("libqpdf")) ||
                     file.contains(QStringLiteral("/imageformats/")))
            << file.toStdString() << " mapped at the login page";
    }

    // Closing saved the place under "MainWindow".
    ASSERT_TRUE(QFile::exists(settingsFile()));
    {
        // The block destroys this object before the second start. Its destructor writes pending
        // changes to disk; otherwise the program could still find the old rectangle.
        QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(saved.value(QStringLiteral("MainWindow/geometry")).toRect(), inside);
        // The user moves and resizes the window.
        saved.setValue(QStringLiteral("MainWindow/geometry"), QRect(30, 40, 500, 350));
    }

    const QJsonObject second = runOnce(QStringLiteral("second.json"));
    EXPECT_EQ(rect(second.value(QStringLiteral("geometry"))), QRect(30, 40, 500, 350));
}

// A damaged or emptied database file: the window says so with the file and
// what to do, and the file is left as it was (an emptied one stays empty).
TEST_F(ProgramTest, ADamagedDatabaseFileIsShownInTheWindow) {
    // The same path goes into platform.json for the child and into loaded.config for the services
    // built here, so both use the same orvanto.db.
    const QString data = path(QStringLiteral("dati"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/orvanto"))));
    {
        QFile config(path(QStringLiteral("config/orvanto/platform.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("dataDirectory"), data}}).toJson());
    }
    const QString file = data + QStringLiteral("/orvanto.db");

    struct Case {
        const char *name;
        bool empty;
    };
    for (const Case &c : {Case{"vuoto", true}, Case{"pagine sovrascritte", false}}) {
        SCOPED_TRACE(c.name);
        // The second case must not inherit the first one's empty file. On the first pass there is
        // nothing to remove and the result is ignored.
        QFile::remove(file);
        if (c.empty) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            {
                // The file as the program makes it: accounts and documents.
                config::LoadedConfig loaded{config::defaultPlatformConfig(), {}};
                loaded.config.dataDirectory = data;
                // Services and batch live in the inner block, so they are destroyed before the
                // file is opened again to be overwritten.
                const PlatformServices services = buildPlatformServices(loaded);
                ASSERT_TRUE(services.database && services.auth);
                db::WriteBatch batch = services.database->batch();
                for (int i = 0; i < 3000; ++i) {
                    batch.set(db::Database::doc(QStringLiteral("things/t%1").arg(i)),
                              {{QStringLiteral("v"), i},
                               {QStringLiteral("s"), QString(40, QLatin1Char('x'))}});
                    // Commits happen after i = 499, 999 and so on up to 2999, six in total.
                    // Nothing follows the loop to commit a remainder, so the document count must
                    // stay a multiple of 500.
                    if (batch.writes().size() == 500) {
                        ASSERT_TRUE(test::run(batch.commit()).ok());
                        batch = services.database->batch();
                    }
                }
            }
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Works in blocks of 4096 bytes. A file of 409600 bytes has 100 of them, and blocks 50
            // to 52 are overwritten; the start of the file stays intact, so the damage sits in the
            // content. The minimum of more than 20 keeps the writes inside the file, which leaves
            // its size unchanged.
            const qint64 pages = f.size() / 4096;
            ASSERT_GT(pages, 20);
            for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
                f.seek(page * 4096);
                f.write(QByteArray(4096, char(0x5A)));
            }
        }
        const qint64 sizeBefore = QFileInfo(file).size();

        // runOnce also expects a normal exit with code 0, so a damaged database must lead to a
        // page in the window and not to a failed start.
        const QJsonObject shown = runOnce(QStringLiteral("danneggiato.json"));
        ASSERT_FALSE(shown.isEmpty()) << "no dump written";
        EXPECT_EQ(shown.value(QStringLiteral("viewName")).toString(),
                  QStringLiteral("vista_avvio_impossibile"));
        const QString text = shown.value(QStringLiteral("unusable")).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Database danneggiato: ") + file))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("orvanto-admin check ") + file))
            << text.toStdString();
        if (c.empty)
            EXPECT_EQ(QFileInfo(file).size(), 0);
        else
            EXPECT_EQ(QFileInfo(file).size(), sizeBefore);
        // Both cases use this dump name. A leftover from the first would be read as the second's
        // result if that run wrote nothing.
        QFile::remove(path(QStringLiteral("danneggiato.json")));
    }
}

} // namespace
} // namespace orv::host
