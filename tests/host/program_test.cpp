#include "host/window_geometry.h"

#include <QFile>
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
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString path(const QString &name) const { return home.filePath(name); }

    QJsonObject runOnce(const QString &dumpName) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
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
        EXPECT_TRUE(program.waitForFinished(30000))
            << "the program did not end when its window closed";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        QFile dump(path(dumpName));
        if (!dump.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(dump.readAll()).object();
    }

    static QRect rect(const QJsonValue &value) {
        const QJsonArray a = value.toArray();
        return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt())
                             : QRect();
    }

    QString settingsFile() const { return path(QStringLiteral("config/Orvanto/finestra.ini")); }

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
    ASSERT_TRUE(available.isValid());
    EXPECT_EQ(rect(first.value(QStringLiteral("frame"))), firstLaunchGeometry(available));
    const QRect inside = rect(first.value(QStringLiteral("geometry")));

    // Closing saved the place under "MainWindow".
    ASSERT_TRUE(QFile::exists(settingsFile()));
    {
        QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(saved.value(QStringLiteral("MainWindow/geometry")).toRect(), inside);
        // The user moves and resizes the window.
        saved.setValue(QStringLiteral("MainWindow/geometry"), QRect(30, 40, 500, 350));
    }

    const QJsonObject second = runOnce(QStringLiteral("second.json"));
    EXPECT_EQ(rect(second.value(QStringLiteral("geometry"))), QRect(30, 40, 500, 350));
}

} // namespace
} // namespace orv::host
